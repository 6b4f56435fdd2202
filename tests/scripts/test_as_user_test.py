#!/usr/bin/env python3
"""scripts/test-as-user refuses a user whose uid is 0, by name or by number,
for any caller: a run of the end-to-end tests as root would pass without
being the run for a user who is not root. The commands that would make the
user or run anything as it are stand-ins that fail here, so that a script
that let root through builds and runs nothing."""
import os
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(__file__).resolve().parent.parent.parent / 'scripts' / 'test-as-user'
failures = []
with tempfile.TemporaryDirectory() as bin_dir:
    for command in ('runuser', 'useradd'):
        stand_in = pathlib.Path(bin_dir, command)
        stand_in.write_text('#!/bin/sh\necho "%s: not to be run by this test" >&2\nexit 3\n' % command)
        stand_in.chmod(0o755)
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get('PATH', ''))
    for user in ('root', '0'):
        run = subprocess.run([str(script)], env=dict(env, OXL_TEST_USER=user),
                             capture_output=True, text=True, timeout=60)
        said = f'test-as-user: OXL_TEST_USER ({user}) has uid 0; the run is for a user who is not root\n'
        if (run.returncode, run.stderr) != (2, said):
            failures.append(f'OXL_TEST_USER={user}: exit {run.returncode}, stderr {run.stderr!r}')

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
