#!/usr/bin/env python3
"""Whole-process benchmarks of the built oxl against curl on loopback HTTPS.

  bench/oxl_vs_curl.py OXL [--runs N] [--size-mib M] [--download-runs D]
                           [--skip-small] [--skip-file]

Both clients fetch from one `openssl s_server -WWW` (not the Python test
server) with a certificate made here by the openssl tool, which both trust
through their CA file (oxl through SSL_CERT_FILE):

1. small: N runs each of `oxl GET computers` (session cache in a
   throw-away data directory) and of curl sending the same headers (Accept,
   Accept-Encoding, SessionToken, DatabaseVersion, Basic credentials); the
   ratio of oxl's median wall time to curl's (goal: at most 1).
2. download: one file of M MiB (1024 by default) with `oxl GET --outFile`
   and with `curl -o`, D times each: median throughput and the highest peak
   RSS, and oxl's peak RSS for a file of M/16 MiB as well, to show it flat
   in the size (goals: at least 0.95x curl's throughput, peak RSS at most
   curl's + 4 MiB).
3. standard output: the same file with `oxl GET` and with curl, each
   writing to standard output through a pipe into `cat >/dev/null`, D times
   each: median wall time (the pipeline's) and oxl's and curl's own
   processor time, the highest peak RSS, and oxl's peak RSS for M/16 MiB
   (goals: at most 1.1x curl's time, peak RSS at most curl's + 4 MiB, flat
   in the size). One run of each into `wc -c` first checks the byte counts
   (oxl's output ends in a line end, curl's does not).

The machine may be shared: the two clients' runs alternate (the order
swapped every round) so that other load falls on both alike, medians are
compared, and processor time (user + system, from wait4) is shown beside
the wall time, since it depends little on the machine's load.
"""
import argparse
import base64
import json
import os
import pathlib
import re
import shutil
import socket
import statistics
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


class Run:
    """One finished process: wall and processor seconds, peak RSS in KiB."""

    def __init__(self, wall, cpu, rss):
        self.wall, self.cpu, self.rss = wall, cpu, rss


def timed(command, env):
    """Runs the command to its end; its wall time, processor time (wait4's
    accounting of GNU time and the command it waited for) and peak RSS (GNU
    time's report: a process forked from this one would count the Python
    interpreter's pages from before its exec)."""
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(['/usr/bin/time', '-f', '%M', *command], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        errors.seek(0)
        report = errors.read()
        if process.returncode != 0:
            raise RuntimeError('%s failed: %s' % (command[0], report.decode()[-500:]))
    rss = int(re.findall(rb'(\d+)\s*$', report)[-1])
    return Run(elapsed, usage.ru_utime + usage.ru_stime, rss)


def piped(command, env, reader=('cat',)):
    """Runs the command with its standard output piped into the reader; the
    command's run as `timed` measures it, but with the whole pipeline's wall
    time, and the reader's output as `output`."""
    with tempfile.TemporaryFile() as errors, tempfile.TemporaryFile() as output:
        start = time.perf_counter()
        process = subprocess.Popen(['/usr/bin/time', '-f', '%M', *command], env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=errors)
        sink = subprocess.Popen(list(reader), stdin=process.stdout, stdout=output)
        process.stdout.close()
        _, status, usage = os.wait4(process.pid, 0)
        sink.wait()
        elapsed = time.perf_counter() - start
        errors.seek(0)
        report = errors.read()
        if os.waitstatus_to_exitcode(status) != 0 or sink.returncode != 0:
            raise RuntimeError('%s failed: %s' % (command[0], report.decode()[-500:]))
        output.seek(0)
        run = Run(elapsed, usage.ru_utime + usage.ru_stime,
                  int(re.findall(rb'(\d+)\s*$', report)[-1]))
        run.output = output.read()
        return run


def alternating(rounds, first, second):
    """Runs the two callables `rounds` times each, alternating and swapping
    which goes first every round; the two lists of their results."""
    results = ([], [])
    for index in range(rounds):
        order = (0, 1) if index % 2 == 0 else (1, 0)
        for which in order:
            results[which].append((first, second)[which]())
    return results


def median(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('oxl')
    parser.add_argument('--runs', type=int, default=200)
    parser.add_argument('--size-mib', type=int, default=1024)
    parser.add_argument('--download-runs', type=int, default=3)
    parser.add_argument('--skip-small', action='store_true', help='leave out part 1')
    parser.add_argument('--skip-file', action='store_true', help='leave out part 2')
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
        if not args.skip_small:
            small_get(args, oxl, curl, base, env)
        if not args.skip_file:
            file_download(args, root, oxl, curl, base, env)
        piped_download(args, oxl, curl, base, env)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(root, ignore_errors=True)


def small_get(args, oxl, curl, base, env):
    ours, theirs = alternating(
        args.runs, lambda: timed([oxl, 'GET', 'computers'], env),
        lambda: timed([*curl, base + 'computers', '-o', os.devnull], env))
    print('small GET, %d runs each (medians): oxl %.2f ms/run (cpu %.2f ms), '
          'curl %.2f ms/run (cpu %.2f ms)'
          % (args.runs, 1000 * median(r.wall for r in ours), 1000 * median(r.cpu for r in ours),
             1000 * median(r.wall for r in theirs), 1000 * median(r.cpu for r in theirs)))
    print('  oxl/curl wall time %.3f (means %.3f), cpu time %.3f'
          % (median(r.wall for r in ours) / median(r.wall for r in theirs),
             sum(r.wall for r in ours) / sum(r.wall for r in theirs),
             median(r.cpu for r in ours) / median(r.cpu for r in theirs)))


def file_download(args, root, oxl, curl, base, env):
    out = root / 'out.bin'
    size = args.size_mib * 1024 * 1024

    def download(command):
        run = timed(command, env)
        if out.stat().st_size != size:
            raise RuntimeError('%s wrote %d bytes' % (command[0], out.stat().st_size))
        out.unlink()
        return run

    ours, theirs = alternating(
        args.download_runs, lambda: download([oxl, 'GET', 'big', '--outFile', str(out)]),
        lambda: download([*curl, base + 'big', '-o', str(out)]))
    small_rss = timed([oxl, 'GET', 'small-big', '--outFile', str(out)], env).rss
    mib = size / 1048576
    oxl_time, curl_time = median(r.wall for r in ours), median(r.wall for r in theirs)
    print('download %d MiB, %d runs each (medians): oxl %.0f MiB/s (cpu %.2f s), '
          'curl %.0f MiB/s (cpu %.2f s), oxl/curl throughput %.3f'
          % (args.size_mib, args.download_runs, mib / oxl_time, median(r.cpu for r in ours),
             mib / curl_time, median(r.cpu for r in theirs), curl_time / oxl_time))
    oxl_rss, curl_rss = max(r.rss for r in ours), max(r.rss for r in theirs)
    print('peak RSS: oxl %.1f MiB (%.1f MiB for %d MiB), curl %.1f MiB, oxl - curl %+.1f MiB'
          % (oxl_rss / 1024, small_rss / 1024, max(1, args.size_mib // 16),
             curl_rss / 1024, (oxl_rss - curl_rss) / 1024))


def piped_download(args, oxl, curl, base, env):
    size = args.size_mib * 1024 * 1024
    counted = piped([oxl, 'GET', 'big'], env, ('wc', '-c')).output
    if int(counted) != size + 1:
        raise RuntimeError('oxl wrote %s bytes to standard output' % counted.decode().strip())
    counted = piped([*curl, base + 'big'], env, ('wc', '-c')).output
    if int(counted) != size:
        raise RuntimeError('curl wrote %s bytes to standard output' % counted.decode().strip())
    ours, theirs = alternating(args.download_runs, lambda: piped([oxl, 'GET', 'big'], env),
                               lambda: piped([*curl, base + 'big'], env))
    small_rss = piped([oxl, 'GET', 'small-big'], env).rss
    oxl_time, curl_time = median(r.wall for r in ours), median(r.wall for r in theirs)
    print('standard output through a pipe, %d MiB, %d runs each (medians): oxl %.2f s '
          '(cpu %.2f s), curl %.2f s (cpu %.2f s), oxl/curl time %.3f, cpu %.3f'
          % (args.size_mib, args.download_runs, oxl_time, median(r.cpu for r in ours), curl_time,
             median(r.cpu for r in theirs), oxl_time / curl_time,
             median(r.cpu for r in ours) / median(r.cpu for r in theirs)))
    oxl_rss, curl_rss = max(r.rss for r in ours), max(r.rss for r in theirs)
    print('peak RSS: oxl %.1f MiB (%.1f MiB for %d MiB), curl %.1f MiB, oxl - curl %+.1f MiB'
          % (oxl_rss / 1024, small_rss / 1024, max(1, args.size_mib // 16),
             curl_rss / 1024, (oxl_rss - curl_rss) / 1024))


if __name__ == '__main__':
    main()
