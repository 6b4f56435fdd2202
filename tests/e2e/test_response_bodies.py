"""End-to-end tests of what oxl does with response bodies: a body for the
user streams to standard output as it arrives, and standard output that
cannot take it ends the run with an error; a body read whole (an error
document, a login answer) is capped, counted after content decoding.

The server here is a small TLS server on loopback that answers each
connection with bytes a test scripts, so that an answer can stop midway,
wait, or carry a compressed body."""
import fcntl
import functools
import gzip
import json
import os
import resource
import signal
import socket
import ssl
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, TestServer  # noqa: E402
from oxl_runner import OXL, TIMEOUT, World  # noqa: E402

UNEXPECTED = b'An unexpected error occurred : '
TOO_LARGE = b"The server's answer is larger than 16 MiB, the most that is read whole.\n"
CAP = 16 << 20
OUTPUT_FAILED = b'Failed to write to standard output: '
OUTPUT_FILE_FAILED = b'Failed to output the response to the specified output file.\n'
LOGIN_TOO_LARGE = b'Logon Failed: Failed to connect to server: ' + TOO_LARGE
DROPPED = (UNEXPECTED + b'HTTP Error 18: An unknown error occurred while transferring data from '
           b'the server: transfer closed with 4096 bytes remaining to read\n')
TIMED_OUT = UNEXPECTED + b'HTTP Error 28: Timeout was reached\n'
# The machine's idle limit: 2 s of silence from the server end a transfer.
IDLE_LIMIT_2S = ('[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\Settings\\Client\\'
                 '_VOQData_Comm_TimeoutSeconds]\n"value"="2"\n')


def pattern(size):
    """size bytes that hold NUL, ill-formed UTF-8 and every other byte."""
    block = bytes(range(256))
    return block * (size // 256) + block[:size % 256]


def answer(status, body=b'', headers=()):
    head = b'HTTP/1.1 %d X\r\nContent-Length: %d\r\n' % (status, len(body))
    head += b''.join(b'%s: %s\r\n' % (n.encode(), v.encode()) for n, v in headers)
    return [head + b'Connection: close\r\n\r\n', body]


@functools.lru_cache(maxsize=None)
def gzip_bomb(status, decoded_size):
    """An answer whose gzip-encoded body is small and decodes to zeros."""
    return answer(status, gzip.compress(bytes(decoded_size), 9),
                  [('Content-Encoding', 'gzip'), ('Content-Type', 'text/plain')])


class LoopbackServer:
    """TLS on 127.0.0.1 with the test server's certificate: each connection
    reads one request head and gets the pieces of script(head) in turn (a
    threading.Event among them is waited on, a number is a pause of that
    many seconds), then is closed."""

    def __init__(self, script):
        self.script = script
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(CERT_DIR / 'server.pem', CERT_DIR / 'server.key')
        self.listener = socket.create_server(('127.0.0.1', 0))
        self.port = self.listener.getsockname()[1]
        self.heads = []
        threading.Thread(target=self._accept, daemon=True).start()

    def url(self):
        return 'https://127.0.0.1:%d' % self.port

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        try:
            with self.context.wrap_socket(connection, server_side=True) as tls:
                head = b''
                while b'\r\n\r\n' not in head:
                    data = tls.recv(65536)
                    if not data:
                        return
                    head += data
                self.heads.append(head)
                for piece in self.script(head):
                    if isinstance(piece, threading.Event):
                        piece.wait(TIMEOUT * 4)
                    elif isinstance(piece, (int, float)):
                        time.sleep(piece)
                    else:
                        tls.sendall(piece)
        except OSError:
            pass  # the client went away

    def close(self):
        self.listener.close()


class ResponseBodyTest(unittest.TestCase):
    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')

    def serve(self, script):
        server = LoopbackServer(script)
        self.addCleanup(server.close)
        data = self.world.default_data_directory()
        data.mkdir(parents=True, exist_ok=True)
        (data / 'cli.config').write_text(json.dumps(
            {'host': server.url(), 'user': 'alice', 'session': 'session-1'}))
        return server

    def run_oxl(self, *arguments, stdout=subprocess.PIPE, preexec_fn=None):
        process = subprocess.run([OXL, *arguments], stdin=subprocess.DEVNULL, stdout=stdout,
                                 stderr=subprocess.PIPE, env=self.world.env,
                                 preexec_fn=preexec_fn, timeout=TIMEOUT * 12)
        return process.returncode, process.stdout, process.stderr


class StreamedBodyTest(ResponseBodyTest):
    def test_complete_bodies_are_followed_by_the_line_end(self):
        for size in (0, 1, 65535, 65536, 65537, (1 << 20) + 7):
            with self.subTest(size=size):
                body = pattern(size)
                self.serve(lambda head, body=body: answer(200, body))
                self.assertEqual(self.run_oxl('GET', 'x'), (0, body + b'\n', b''))

    def test_a_body_goes_out_as_it_arrives_and_one_that_breaks_off_gets_no_line_end(self):
        sent = pattern(256 << 10)
        release = threading.Event()
        self.addCleanup(release.set)
        self.serve(lambda head: [b'HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n' % (len(sent) + 1),
                                 sent, release])
        process = subprocess.Popen([OXL, 'GET', 'x'], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=self.world.env)
        self.addCleanup(process.kill)
        # Everything sent so far reaches standard output while the answer is
        # still open, however slow the machine.
        received = b''
        deadline = time.monotonic() + TIMEOUT * 4
        while len(received) < len(sent) and time.monotonic() < deadline:
            received += os.read(process.stdout.fileno(), 1 << 20)
        self.assertEqual(received, sent)
        self.assertIsNone(process.poll())
        release.set()  # the server closes the connection a byte short
        out, err = process.communicate(timeout=TIMEOUT * 4)
        self.assertEqual((process.returncode, out), (255, b''))
        self.assertTrue(err.startswith(UNEXPECTED), err)

    def test_a_non_blocking_pipe_read_late_and_slowly_gets_every_byte(self):
        # Process managers hand out pipes in non-blocking mode: a full pipe
        # must be waited on as a blocking one is, to the last byte.
        body = pattern((4 << 20) + 3)
        self.serve(lambda head: answer(200, body))
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        try:
            process = subprocess.Popen([OXL, 'GET', 'x'], stdin=subprocess.DEVNULL,
                                       stdout=write_end, stderr=subprocess.PIPE,
                                       env=self.world.env)
        finally:
            os.close(write_end)
        self.addCleanup(process.kill)
        with os.fdopen(read_end, 'rb', buffering=0) as reader:
            # Late: only once the pipe is full (or the run is over already).
            capacity = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)
            deadline = time.monotonic() + TIMEOUT * 4
            while process.poll() is None and time.monotonic() < deadline:
                held = fcntl.ioctl(reader, termios.FIONREAD, struct.pack('i', 0))
                if struct.unpack('i', held)[0] >= capacity:
                    break
                time.sleep(0.01)
            # Slowly: each piece is followed by a pause, so the pipe fills again.
            received = bytearray()
            while piece := reader.read(16384):
                received += piece
                time.sleep(0.002)
        err = process.stderr.read()
        process.stderr.close()
        self.assertEqual((process.wait(timeout=TIMEOUT * 4), err), (0, b''))
        self.assertEqual(len(received), len(body) + 1)
        self.assertTrue(received == body + b'\n', 'the bytes differ')


def served(size):
    """The first size bytes of the project's test server's pattern."""
    return bytes(i % 251 for i in range(size))


class BrokenOffBodyTest(unittest.TestCase):
    """Bodies from the project's test server that break off (drop) or fall
    silent (stall) after a given size: standard output holds every byte that
    arrived, without the line end, and the run ends with the transfer's
    error; whole bodies beside them are unchanged."""

    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
        server = TestServer()
        self.addCleanup(server.close)
        data = self.world.default_data_directory()
        data.mkdir(parents=True, exist_ok=True)
        (data / 'cli.config').write_text(json.dumps(
            {'host': server.url(), 'user': 'alice', 'session': 'session-1'}))

    def test_standard_output_holds_every_byte_that_arrived(self):
        cases = [  # the request, with the idle limit at 2 s or not, and what the run gives
            (['large', '--size', '3000000'], False, 0, served(3000000) + b'\n', b''),
            (['large', '--size', '0'], False, 0, b'\n', b''),
            (['drop', '--size', '3000000'], True, 255, served(3000000), DROPPED),
            # Small enough to come with the header block, in the same round.
            (['drop', '--size', '5000'], True, 255, served(5000), DROPPED),
            (['drop', '--size', '1'], True, 255, served(1), DROPPED),
            (['stall', '--size', '200000'], True, 255, served(200000), TIMED_OUT),
        ]
        for arguments, idle_limit, code, out, err in cases:
            with self.subTest(request=' '.join(arguments), idle_limit=idle_limit):
                self.world.machine_hive(IDLE_LIMIT_2S if idle_limit else '')
                result = self.world.run('GET', *arguments)
                self.assertEqual((result.code, len(result.out), result.err), (code, len(out), err))
                self.assertTrue(result.out == out, 'the bytes differ')

    def test_the_bytes_before_a_stall_show_before_the_idle_limit_ends_the_run(self):
        self.world.machine_hive(IDLE_LIMIT_2S)
        process = subprocess.Popen([OXL, 'GET', 'stall', '--size', '5000'],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=self.world.env)
        self.addCleanup(process.kill)
        received = b''
        deadline = time.monotonic() + TIMEOUT * 4
        while len(received) < 5000 and time.monotonic() < deadline:
            piece = os.read(process.stdout.fileno(), 65536)
            if not piece:
                break
            received += piece
        # They are there while the run waits out the server's silence, which
        # ends it 2 s after they came.
        running = process.poll() is None
        self.assertEqual(received, served(5000))
        self.assertTrue(running, 'the bytes came only as the run ended')
        out, err = process.communicate(timeout=TIMEOUT * 4)
        self.assertEqual((process.returncode, out, err), (255, b'', TIMED_OUT))

    def test_an_output_file_written_in_place_holds_every_byte_that_arrived(self):
        # A FIFO or a device is written in place: it holds the bytes that came
        # before the body broke off, and the run fails after them. A regular
        # file is replaced only by a whole body.
        self.world.machine_hive(IDLE_LIMIT_2S)
        folder = self.world.root / 'out'
        folder.mkdir()

        def fifo(arguments):
            path = folder / 'fifo'
            os.mkfifo(path)
            read = {}
            reader = threading.Thread(target=lambda: read.update(data=path.read_bytes()))
            reader.start()
            result = self.world.run('GET', *arguments, '--outFile', str(path))
            if reader.is_alive():  # the run never opened it: the reader is let go
                os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
            reader.join(TIMEOUT)
            path.unlink()
            return result, read.get('data')

        def standard_output(arguments):
            result = self.world.run('GET', *arguments, '--outFile', '/dev/stdout')
            return result, result.out

        def regular_file(arguments):
            path = folder / 'body.bin'
            path.write_bytes(b'old contents')
            result = self.world.run('GET', *arguments, '--outFile', str(path))
            return result, path.read_bytes()

        cases = [  # the request, its exit code, and the bytes that arrived
            (['large', '--size', '70000'], 0, served(70000)),
            (['drop', '--size', '16385'], 7, served(16385)),
            (['drop', '--size', '70000'], 7, served(70000)),
            (['stall', '--size', '5000'], 7, served(5000)),
        ]
        for arguments, code, arrived in cases:
            whole = code == 0
            rows = [  # the target, what the run's standard output and the target then hold
                (fifo, b'\n' if whole else b'', arrived),
                (standard_output, arrived + b'\n' if whole else arrived, None),
                (regular_file, b'\n' if whole else b'', arrived if whole else b'old contents'),
            ]
            for target, out, held in rows:
                with self.subTest(request=' '.join(arguments), target=target.__name__):
                    result, got = target(arguments)
                    self.assertEqual((result.code, result.err),
                                     (code, b'' if whole else OUTPUT_FILE_FAILED))
                    self.assertEqual(len(result.out), len(out))
                    self.assertTrue(result.out == out, 'the bytes on standard output differ')
                    if held is not None:
                        self.assertEqual(len(got), len(held))
                        self.assertTrue(got == held, 'the bytes of the target differ')
                    self.assertEqual(sorted(p.name for p in folder.iterdir()),
                                     ['body.bin'] if target is regular_file else [])
                    for left in folder.iterdir():
                        left.unlink()


class BrokenOffAnswerTest(ResponseBodyTest):
    def test_an_answer_that_breaks_off_ends_every_run_alike(self):
        # 50 bytes announced and five sent before the connection closes: with
        # the header block in the same piece, or the five after a pause; the
        # status decides the run, and a body read fails after what came.
        cut = (UNEXPECTED + b'HTTP Error 18: An unknown error occurred while transferring data '
               b'from the server: transfer closed with 45 bytes remaining to read\n')
        rows = [
            (401, 2, b'', b'Failed to authenticate with the server, your session may have expired.\n'),
            (500, 255, b'', cut),
            (200, 255, b'abcde', cut),
        ]
        for status, code, out, err in rows:
            head = b'HTTP/1.1 %d X\r\nContent-Length: 50\r\n\r\n' % status
            for pieces in ([head + b'abcde'], [head, 0.2, b'abcde']):
                with self.subTest(status=status, pieces=len(pieces)):
                    self.serve(lambda _, pieces=pieces: pieces)
                    for run in range(10):
                        self.assertEqual(self.run_oxl('GET', 'x'), (code, out, err), run)


class StandardOutputFailureTest(ResponseBodyTest):
    def test_a_full_disk_a_short_write_and_a_closed_pipe(self):
        body = pattern(8 << 20)
        self.serve(lambda head: answer(200, body))
        disk_full = OUTPUT_FAILED + b'There is not enough space on the disk.\n'
        with self.subTest('full disk'), open('/dev/full', 'wb') as full:
            self.assertEqual(self.run_oxl('GET', 'x', stdout=full), (7, None, disk_full))

        # A file that may grow to 100000 bytes takes the first write only in part.
        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100000, 100000))
        path = self.world.root / 'limited'
        with self.subTest('short write'), open(path, 'wb') as limited:
            self.assertEqual(self.run_oxl('GET', 'x', stdout=limited, preexec_fn=limit_file_size),
                             (7, None, disk_full))
            self.assertEqual(path.read_bytes(), body[:100000])

        # A reader that takes one byte and goes: the next write finds the pipe
        # without a reader (SIGPIPE is ignored), and the run stops there.
        with self.subTest('closed pipe'):
            process = subprocess.Popen([OXL, 'GET', 'x'], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       env=self.world.env)
            self.assertEqual(process.stdout.read(1), body[:1])
            process.stdout.close()
            err = process.stderr.read()
            process.stderr.close()
            self.assertEqual((process.wait(timeout=TIMEOUT * 4), err),
                             (7, OUTPUT_FAILED + b'The pipe has been ended.\n'))

    def test_the_line_end_and_a_login_result_are_checked_too(self):
        disk_full = OUTPUT_FAILED + b'There is not enough space on the disk.\n'
        self.serve(lambda head: answer(200, b''))
        target = self.world.root / 'body.bin'
        with self.subTest('line end'), open('/dev/full', 'wb') as full:
            code, _, err = self.run_oxl('GET', 'x', '--outFile', str(target), stdout=full)
            self.assertEqual((code, err), (7, disk_full))
            self.assertEqual(target.read_bytes(), b'')

        server = self.serve(lambda head: answer(200, headers=[('SessionToken', 'c2Vzc2lvbi0y')]))
        with self.subTest('login'), open('/dev/full', 'wb') as full:
            code, _, err = self.run_oxl('login', '-q', '--server=' + server.url(), '--user=alice',
                                        '--password=secret', stdout=full)
            self.assertEqual((code, err), (7, disk_full))

    def test_a_standard_output_closed_at_start(self):
        # Closed before the run (the shell's >&-), standard output holds
        # /dev/null so that no other file takes its place, but what is meant
        # for it fails as on a full disk, with the text for a handle the
        # process does not have. A closed standard error changes nothing.
        closed = OUTPUT_FAILED + b'The handle is invalid.\n'
        body = pattern(100000)
        server = self.serve(lambda head: answer(200, b'', [('SessionToken', 'c2Vzc2lvbi0y')])
                            if head.startswith(b'GET /api/login') else answer(200, body))
        target = self.world.root / 'body.bin'
        cases = [
            ('body', ['GET', 'x']),
            ('line end after an output file', ['GET', 'x', '--outFile', str(target)]),
            ('login result', ['login', '-q', '--server=' + server.url(), '--user=alice',
                              '--password=secret']),
        ]
        for what, arguments in cases:
            with self.subTest(what):
                self.assertEqual(self.run_oxl(*arguments, stdout=None,
                                              preexec_fn=lambda: os.close(1)),
                                 (7, None, closed))
        self.assertEqual(target.read_bytes(), body)
        self.assertEqual(self.run_oxl('GET', 'x', preexec_fn=lambda: os.close(2)),
                         (0, body + b'\n', b''))


class WholeBodyCapTest(ResponseBodyTest):
    """Error documents and login answers are read whole, up to 16 MiB."""

    def check_requests(self, cases):
        for script, code, err in cases:
            with self.subTest(code=code, size=len(script[1])):
                self.serve(lambda head, script=script: script)
                self.assertEqual(self.run_oxl('GET', 'x'), (code, b'', err))

    def check_logins(self, cases):
        for script, code, err in cases:
            with self.subTest(code=code, size=len(script[1])):
                server = self.serve(lambda head, script=script: script)
                result = self.run_oxl('login', '-q', '--server=' + server.url(), '--user=alice',
                                      '--password=secret')
                self.assertEqual(result, (code, b'', err))

    def test_request_error_documents(self):
        at_cap = b'e' * CAP
        self.check_requests([
            (answer(500, at_cap), 1, b'API Request Failed: ' + at_cap + b'\n'),
            (answer(500, at_cap + b'e'), 255, UNEXPECTED + TOO_LARGE),
        ])

    def test_compressed_request_error_documents(self):
        self.check_requests([
            (gzip_bomb(500, CAP + 1), 255, UNEXPECTED + TOO_LARGE),
            (gzip_bomb(404, 64 << 20), 255, UNEXPECTED + TOO_LARGE),
        ])

    def test_login_answers(self):
        self.check_logins([
            (answer(500, b'e' * CAP), 2, b'Logon Failed: Server error: ' + b'e' * CAP + b'\n'),
            (answer(500, b'e' * (CAP + 1)), 2, LOGIN_TOO_LARGE),
        ])

    def test_compressed_and_successful_login_answers(self):
        self.check_logins([
            (gzip_bomb(500, 64 << 20), 2, LOGIN_TOO_LARGE),
            (answer(200, b'e' * (CAP + 1), [('SessionToken', 'c2Vzc2lvbi0y')]), 2, LOGIN_TOO_LARGE),
        ])
    def test_a_compressed_answer_is_refused_in_bounded_memory(self):
        # 256 MiB of zeros in a quarter of a megabyte: the client must refuse
        # it without ever holding it, however fast the bytes arrive.
        # A sanitizer build would keep freed blocks in its quarantine.
        options = self.world.env.get('ASAN_OPTIONS', '')
        self.world.env['ASAN_OPTIONS'] = (options + ':' if options else '') + 'quarantine_size_mb=0'
        self.serve(lambda head: gzip_bomb(500, 256 << 20))
        self.assertEqual(self.run_oxl('GET', 'x'), (255, b'', UNEXPECTED + TOO_LARGE))
        peak_mib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
        self.assertLess(peak_mib, 160)

if __name__ == '__main__':
    unittest.main()
