#!/usr/bin/env python3
"""Runs scripts/check-layering on the fixture tree beside this file.

The fixture holds, besides includes that go down the layers (a base folder
including win32, crypto/mime including crypto/x509 and base), one include up
the base folders, one from crypto/x509 up to crypto/masthead, a POSIX
header outside win32 and a folder the order does not know. It also holds two
circles: the upward include closes a ring of three headers across the crypto
folders, and in win32 a header includes io.h while io's source includes
that header back, a circle that stays within one folder and that only taking
a header and its source as one unit shows. The check must fail and report
exactly those six.
"""
import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
script = here.parent.parent / 'scripts' / 'check-layering'
fixture = here / 'layering_fixture'

expected = [
    'base/extra/unplaced.h: its folder has no place in the layer order',
    'base/json/value.h:3: POSIX header outside win32/: #include <fcntl.h>',
    'base/strings/upward.h:3: base/strings includes base/json/value.h of base/json, '
    'a layer above it',
    'crypto/x509/certificate.h:3: crypto/x509 includes crypto/masthead/masthead.h of '
    'crypto/masthead, a layer above it',
    'units include each other in a circle: '
    'crypto/masthead/masthead -> crypto/mime/entity -> crypto/x509/certificate -> '
    'crypto/masthead/masthead',
    'units include each other in a circle: win32/handle -> win32/io -> win32/handle',
]

run = subprocess.run([sys.executable, str(script), str(fixture)], capture_output=True, text=True)
reported = run.stdout.splitlines()[1:]
failures = []
if run.returncode != 1:
    failures.append(f'exit status {run.returncode}, expected 1; stderr: {run.stderr}')
if reported != expected:
    failures.append('reported:\n  ' + '\n  '.join(reported) +
                    '\nexpected:\n  ' + '\n  '.join(expected))
if failures:
    print(*failures, sep='\n')
    sys.exit(1)
print('the layering check rejects the fixture as expected')
