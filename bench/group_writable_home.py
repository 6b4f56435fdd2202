#!/usr/bin/env python3
"""Whole-process benchmark: `oxl GET` from a home whose folders its private
group may write (made under umask 002) against one from a 0755 home, with a
large user database.

  bench/group_writable_home.py OXL [--runs N] [--users U]

Run as root. The run happens in a mount namespace of its own, in which
/etc/passwd is a copy with U users more (50,000 by default); the system's
file is not touched. oxl runs as a user of the database whose primary group
is its private group (daemon on Debian), against `openssl s_server -WWW`
on loopback, with a session cache in each home. Prints the median wall and
processor time of each home and the ratio (goal: at most 1.05: judging a
group-writable folder must not walk the user database).
"""
import argparse
import grp
import json
import os
import pathlib
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oxl_vs_curl import alternating, free_port, make_certificates, median, timed  # noqa: E402


def private_user():
    for entry in pwd.getpwall():
        try:
            group = grp.getgrgid(entry.pw_gid)
        except KeyError:
            continue
        if entry.pw_uid != 0 and group.gr_name == entry.pw_name and not group.gr_mem:
            return entry
    raise SystemExit('no user with a private group in the user database')


def home(root, name, user, mode, port):
    """A home whose .local, .local/share and .config have the mode, with
    the data folder and a session cache for the server."""
    place = root / name
    data = place / '.local/share/Quillon/CLI'
    data.mkdir(parents=True)
    (place / '.config').mkdir()
    (data / 'cli.config').write_text(json.dumps(
        {'host': 'https://127.0.0.1:%d' % port, 'user': 'bench', 'session': 'session-bench'}))
    for path in [place, *place.rglob('*')]:
        os.chown(path, user.pw_uid, user.pw_gid)
    for folder in ('.local', '.local/share', '.config'):
        os.chmod(place / folder, mode)
    os.chmod(data, 0o700)
    os.chmod(data / 'cli.config', 0o600)
    return place


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('oxl')
    parser.add_argument('--runs', type=int, default=100)
    parser.add_argument('--users', type=int, default=50000)
    parser.add_argument('--inside', action='store_true', help=argparse.SUPPRESS)
    args = parser.parse_args()
    if os.geteuid() != 0:
        raise SystemExit('run as root')
    if not args.inside:
        os.execvp('unshare', ['unshare', '--mount', '--propagation', 'private', sys.executable,
                              os.path.abspath(__file__), args.oxl, '--runs', str(args.runs),
                              '--users', str(args.users), '--inside'])
    root = pathlib.Path(tempfile.mkdtemp(prefix='oxl-bench-'))
    os.chmod(root, 0o755)
    server = None
    try:
        passwd = root / 'passwd'
        with open(passwd, 'w') as out:
            out.write(pathlib.Path('/etc/passwd').read_text())
            for index in range(args.users):
                uid = 200000 + index
                out.write('bench%d:x:%d:100::/nonexistent:/usr/sbin/nologin\n' % (uid, uid))
        os.chmod(passwd, 0o644)
        subprocess.run(['mount', '--bind', str(passwd), '/etc/passwd'], check=True)
        user = private_user()
        oxl = root / 'oxl'
        shutil.copy(args.oxl, oxl)
        os.chmod(oxl, 0o755)
        make_certificates(root)
        os.chmod(root / 'ca.pem', 0o644)
        www = root / 'www'
        (www / 'api').mkdir(parents=True)
        (www / 'api' / 'computers').write_text('{"computers":[1,2,3]}')
        port = free_port()
        server = subprocess.Popen(['openssl', 's_server', '-accept', '127.0.0.1:%d' % port,
                                   '-cert', str(root / 'server.pem'), '-key',
                                   str(root / 'server.key'), '-WWW', '-quiet'],
                                  cwd=www, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(('127.0.0.1', port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        homes = {'0755': home(root, 'plain', user, 0o755, port),
                 '0775': home(root, 'group', user, 0o775, port)}
        command = ['setpriv', '--reuid=%d' % user.pw_uid, '--regid=%d' % user.pw_gid,
                   '--clear-groups', str(oxl), 'GET', 'computers']

        def env(place):
            return {'PATH': os.environ['PATH'], 'HOME': str(place),
                    'OXL_WIN32_ROOT': str(place / 'win32'), 'SSL_CERT_FILE': str(root / 'ca.pem'),
                    'ASAN_OPTIONS': 'detect_leaks=0'}
        for place in homes.values():
            timed(command, env(place))  # warm up; fails loudly on a refusal
        plain, group = alternating(args.runs, lambda: timed(command, env(homes['0755'])),
                                   lambda: timed(command, env(homes['0775'])))
        print('users in the database: %d more than the system\'s; runs: %d each; user: %s'
              % (args.users, args.runs, user.pw_name))
        for name, runs in (('0755 home', plain), ('0775 folders', group)):
            print('%-13s median wall %.4f s, processor %.4f s'
                  % (name, median([r.wall for r in runs]), median([r.cpu for r in runs])))
        print('ratio 0775/0755: wall %.3f, processor %.3f'
              % (median([r.wall for r in group]) / median([r.wall for r in plain]),
                 median([r.cpu for r in group]) / median([r.cpu for r in plain])))
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
