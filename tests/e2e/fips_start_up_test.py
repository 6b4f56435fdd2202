#!/usr/bin/env python3
"""The start-up's FIPS set-up, seen from outside the built program.

Usage: fips_start_up_test.py OXL CASE. Each case runs oxl in a world of its
own: a fixture registry hive (OXL_WIN32_ROOT) whose client setting
"_VOQClient_Cryptography_FipsMode" decides the mode, a FIPS modules
directory named by VOQ_LIBPATH, and an empty data directory.
"""
import os
import subprocess
import sys
import tempfile

SETTING_KEY = ('[HKEY_LOCAL_MACHINE\\Software\\Quillon\\TessaryClient\\Settings\\Client\\'
               '_VOQClient_Cryptography_FipsMode]\n')


def run(oxl, root, fips_mode, configuration=None):
    hive = os.path.join(root, 'machine', 'registry', 'HKEY_LOCAL_MACHINE.reg')
    os.makedirs(os.path.dirname(hive))
    with open(hive, 'w') as f:
        f.write(SETTING_KEY + '"value"="%s"\n' % fips_mode)
    libpath = os.path.join(root, 'libpath')
    os.makedirs(libpath)
    if configuration is not None:
        modules = os.path.join(libpath, 'FIPSModules', 'x86')
        os.makedirs(modules)
        with open(os.path.join(modules, 'fipsmodule.cnf'), 'w') as f:
            f.write(configuration)
    data = os.path.join(root, 'data')
    os.makedirs(data)
    env = {k: v for k, v in os.environ.items() if not k.startswith(('OXL_', 'VOQ_'))}
    env.update(OXL_WIN32_ROOT=root, VOQ_LIBPATH=libpath, OXL_DATADIR=data)
    result = subprocess.run([oxl, 'GET', 'x'], env=env, capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode(), result.stderr.decode(), libpath


def check(condition, message):
    if not condition:
        print('FAILED:', message)
        sys.exit(1)


def fips_required_without_configuration(oxl, root):
    code, out, err, libpath = run(oxl, root, 'required')
    program_directory = os.path.dirname(os.path.realpath(oxl))
    expected = ('An unexpected error occurred : FIPS config file not found at expected location: '
                + libpath + '/FIPSModules/x86/fipsmodule.cnf\n'
                'Unsuccessfully attempted to find FIPS config file in installation support '
                'directory: ' + program_directory + '/fipsmodule.cnf\n'
                'FIPS mode cannot be set without a valid fipsmodule.cnf file.\n')
    check(code == 255, 'exit code %d' % code)
    check(err == expected, 'standard error %r' % err)
    check(out == '', 'standard output %r' % out)


def fips_required_with_unloadable_configuration(oxl, root):
    code, out, err, _ = run(oxl, root, 'REQUIRED', '[fips_sect\nactivate = 1\n')
    check(code == 255, 'exit code %d' % code)
    check(err == 'Error Loading FIPS configuration file.', 'standard error %r' % err)
    check(out == '', 'standard output %r' % out)


def fips_none_starts(oxl, root):
    code, _, err, _ = run(oxl, root, 'none')
    check(code == 3, 'exit code %d, standard error %r' % (code, err))


def main():
    oxl, case = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as root:
        globals()[case](oxl, root)


if __name__ == '__main__':
    main()
