#!/usr/bin/env python3
"""Whole-process benchmarks of the built oxl against curl on loopback HTTPS.

  bench/oxl_vs_curl.py OXL [--runs N] [--size-mib M]

Both clients fetch from one `openssl s_server -WWW` (not the Python test
server) with a certificate made here by the openssl tool, which both trust
through their CA file (oxl through SSL_CERT_FILE):

1. small: N sequential runs each of `oxl GET computers` (session cache in a
   throw-away data directory) and of curl sending the same headers (Accept,
   Accept-Encoding, SessionToken, DatabaseVersion, Basic credentials); the
   ratio of oxl's total wall time to curl's (goal: at most 1).
2. download: one file of M MiB (1024 by default) with `oxl GET --outFile`
   and with `curl -o`: throughput and peak RSS (GNU time), and oxl's peak
   RSS for a file of M/16 MiB as well, to show it flat in the size (goals:
   at least 0.95x curl's throughput, peak RSS at most curl's + 4 MiB).
"""
import argparse
import base64
import json
import os
import pathlib
import re
import shutil
import socket
import subprocess
import tempfile
import time

HEADERS = {'Accept': 'application/octet-stream', 'Accept-Encoding': 'identity',
           'SessionToken': base64.b64encode(b'session-bench').decode(),
           'DatabaseVersion': 'Tessary 11.113'}


def free_port():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def make_certificates(directory):
    def run(*command):
        subprocess.run(command, cwd=directory, check=True, capture_output=True)
    ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes']
    run('openssl', 'req', '-x509', *ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2',
        '-subj', '/CN=bench root', '-addext', 'basicConstraints=critical,CA:TRUE')
    run('openssl', 'req', *ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1')
    (directory / 'server.ext').write_text('subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n')
    run('openssl', 'x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key',
        '-set_serial', '2', '-days', '2', '-extfile', 'server.ext', '-out', 'server.pem')


def timed(command, env):
    """Wall time, peak RSS in KiB and the completed process."""
    start = time.perf_counter()
    process = subprocess.run(['/usr/bin/time', '-f', '%M', *command], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if process.returncode != 0:
        raise RuntimeError('%s failed: %s' % (command[0], process.stderr.decode()[-500:]))
    rss = int(re.findall(rb'(\d+)\s*$', process.stderr)[-1])
    return elapsed, rss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('oxl')
    parser.add_argument('--runs', type=int, default=200)
    parser.add_argument('--size-mib', type=int, default=1024)
    args = parser.parse_args()
    oxl = str(pathlib.Path(args.oxl).resolve())

    root = pathlib.Path(tempfile.mkdtemp(prefix='oxl-bench-'))
    server = None
    try:
        make_certificates(root)
        www = root / 'www'
        (www / 'api').mkdir(parents=True)
        (www / 'api' / 'computers').write_text('{"computers":[1,2,3]}')
        for name, mib in (('big', args.size_mib), ('small-big', max(1, args.size_mib // 16))):
            with open(www / 'api' / name, 'wb') as f:
                block = bytes(range(256)) * 4096
                for _ in range(mib):
                    f.write(block)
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

        data = root / 'data'
        data.mkdir()
        (data / 'cli.config').write_text(json.dumps(
            {'host': 'https://127.0.0.1:%d' % port, 'user': 'bench', 'session': 'session-bench'}))
        env = {'PATH': os.environ['PATH'], 'HOME': str(root), 'OXL_DATADIR': str(data),
               'XDG_CONFIG_HOME': str(root / 'config'), 'OXL_WIN32_ROOT': str(root / 'win32'),
               'SSL_CERT_FILE': str(root / 'ca.pem')}
        base = 'https://127.0.0.1:%d/api/' % port
        curl = ['curl', '-sS', '--fail', '--cacert', str(root / 'ca.pem'), '-u', 'bench:']
        for name, value in HEADERS.items():
            curl += ['-H', '%s: %s' % (name, value)]

        # Warm both up once (page cache, dynamic loader).
        timed([oxl, 'GET', 'computers'], env)
        timed([*curl, base + 'computers', '-o', os.devnull], env)
        oxl_total = sum(timed([oxl, 'GET', 'computers'], env)[0] for _ in range(args.runs))
        curl_total = sum(timed([*curl, base + 'computers', '-o', os.devnull], env)[0]
                         for _ in range(args.runs))
        print('small GET, %d runs each: oxl %.1f ms/run, curl %.1f ms/run, oxl/curl time %.3f'
              % (args.runs, 1000 * oxl_total / args.runs, 1000 * curl_total / args.runs,
                 oxl_total / curl_total))

        out = root / 'out.bin'
        size = args.size_mib * 1024 * 1024
        oxl_time, oxl_rss = timed([oxl, 'GET', 'big', '--outFile', str(out)], env)
        if out.stat().st_size != size:
            raise RuntimeError('oxl wrote %d bytes' % out.stat().st_size)
        out.unlink()
        curl_time, curl_rss = timed([*curl, base + 'big', '-o', str(out)], env)
        out.unlink()
        _, oxl_small_rss = timed([oxl, 'GET', 'small-big', '--outFile', str(out)], env)
        mib = size / 1048576
        print('download %d MiB: oxl %.0f MiB/s, curl %.0f MiB/s, oxl/curl throughput %.3f'
              % (args.size_mib, mib / oxl_time, mib / curl_time, curl_time / oxl_time))
        print('peak RSS: oxl %.1f MiB (%.1f MiB for %d MiB), curl %.1f MiB, oxl - curl %+.1f MiB'
              % (oxl_rss / 1024, oxl_small_rss / 1024, max(1, args.size_mib // 16),
                 curl_rss / 1024, (oxl_rss - curl_rss) / 1024))
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
