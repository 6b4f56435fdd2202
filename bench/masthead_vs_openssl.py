#!/usr/bin/env python3
"""Whole-process benchmark of a masthead's verification against the openssl tool.

  bench/masthead_vs_openssl.py VERIFY_MASTHEAD MASTHEAD ROOTS_DIR [--runs N]

VERIFY_MASTHEAD is bench/verify_masthead built with the roots of ROOTS_DIR
(the build's test-pki/roots): it does what the program's start-up does with
the agent's masthead (the crypto set-up without FIPS, the masthead read from
its file with its signature verified for the site kinds of mask 6). The peer
is `openssl smime -verify -CAfile <the roots of ROOTS_DIR>` on the same file.
Each is started N times (200 by default), alternately, so that the machine's
other load falls on both alike; a run that fails stops the benchmark.
Prints each one's median and mean wall time and median processor time (user
and system, of the child; steadier on a busy machine), and the ratios of
ours to the openssl tool's (goal: at most 1).
"""
import argparse
import os
import pathlib
import statistics
import subprocess
import tempfile
import time


def timed(command):
    """Wall time and processor time (user + system) of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    error = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError('%s failed (%d): %s' % (command[0], process.returncode,
                                                   error.decode()[-500:]))
    return elapsed, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('verify_masthead')
    parser.add_argument('masthead')
    parser.add_argument('roots')
    parser.add_argument('--runs', type=int, default=200)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix='oxl-bench-') as scratch:
        roots = pathlib.Path(scratch) / 'roots.pem'
        roots.write_text(''.join(p.read_text() for p in sorted(pathlib.Path(args.roots).glob('*.pem'))))
        commands = {
            'oxl': [str(pathlib.Path(args.verify_masthead).resolve()), args.masthead],
            'openssl': ['openssl', 'smime', '-verify', '-in', args.masthead, '-CAfile', str(roots),
                        '-out', '/dev/null'],
        }
        times = {name: [] for name in commands}
        for name, command in commands.items():  # warm the page cache
            timed(command)
        for _ in range(args.runs):
            for name, command in commands.items():
                times[name].append(timed(command))

    print('masthead verification, whole process, %d runs each' % args.runs)
    for name, values in times.items():
        wall = [value[0] for value in values]
        cpu = [value[1] for value in values]
        print('  %-8s wall median %7.2f ms  mean %7.2f ms   cpu median %7.2f ms' % (
            name, statistics.median(wall) * 1e3, statistics.mean(wall) * 1e3,
            statistics.median(cpu) * 1e3))
    for index, what in ((0, 'wall'), (1, 'cpu')):
        ours = statistics.median(value[index] for value in times['oxl'])
        theirs = statistics.median(value[index] for value in times['openssl'])
        print('  ours/openssl (%s medians) %.2f' % (what, ours / theirs))


if __name__ == '__main__':
    main()
