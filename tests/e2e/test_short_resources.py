"""End-to-end tests of oxl when the system runs short: too few file
descriptors, a file-size limit, no /proc. Every failure says what failed on
standard error, and a trust store that cannot be read is never taken for a
server that is not trusted."""
import os
import pathlib
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, TestServer  # noqa: E402
from oxl_runner import OXL, TIMEOUT, Result, World  # noqa: E402

TRUST_CERTS = CERT_DIR / 'trust'
PKI_DIR = pathlib.Path(os.environ.get('OXL_TEST_PKI_DIR', ''))
ROOTS_BINARY = os.environ.get('OXL_TEST_ROOTS_BINARY', '')

LOGGED_IN = b'Successfully logged in to server!\n'
UNEXPECTED = b'An unexpected error occurred : '
CONNECT_FAILED = b'Logon Failed: Failed to connect to server: '
SHORT_OF_DESCRIPTORS = b': Windows Error 0x4: The system cannot open the file.\n'
# Every text of a verdict on the server's certificate, and the question.
VERDICTS = [b'not trusted', b'not valid for the host', b'certificate rejected', b'[Y/N]',
            b'HTTP Error 60', b'SSL Error']
SHIM_SOURCE = pathlib.Path(__file__).resolve().parent / 'short_descriptors.c'


def limited(fsize):
    """A preexec_fn that sets the file-size limit and ignores SIGXFSZ, so that
    a write past it fails with EFBIG instead of ending the run."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
    return apply


class ShortResourcesTest(unittest.TestCase):
    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        # The system store holds the root of the server's chain.
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')

    def serve(self, cert='chain-sent', key='chain'):
        server = TestServer(cert=CERT_DIR / (cert + '.pem'), key=CERT_DIR / (key + '.key'))
        self.addCleanup(server.close)
        return server

    def run_oxl(self, *arguments, preexec=None, env=None, stdin=b'', program=OXL):
        process = subprocess.run([program, *arguments], input=stdin, capture_output=True,
                                 env={**self.world.env, **(env or {})}, timeout=TIMEOUT * 2,
                                 preexec_fn=preexec)
        return Result(process.returncode, process.stdout, process.stderr)

    def data(self):
        return self.world.default_data_directory()

    def trust_directory(self):
        return self.data() / '127.0.0.1'

    def login_arguments(self, server, quiet=True):
        return ['login', *(['-q'] if quiet else []), '--server=' + server.url(),
                '--user=alice', '--password=secret']


class TooFewDescriptorsTest(ShortResourcesTest):
    """oxl short of descriptors at one step. A real RLIMIT_NOFILE cannot show
    it in the sanitizer build: its runtime makes a pipe for many of its checks
    and aborts when none can be made (a limit of 4 to 10 ends every login so,
    at steps before the handshake, and with no descriptor left for the store's
    file none is left for the pipe either). So a preloaded library makes the
    chosen opens, or the copy of a standard descriptor, fail with EMFILE, as
    a too low limit does."""

    @classmethod
    def setUpClass(cls):
        cls.shim_directory = pathlib.Path(tempfile.mkdtemp(prefix='oxl-shim-'))
        cls.shim = cls.shim_directory / 'short_descriptors.so'
        compiler = shutil.which('cc') or shutil.which('gcc')
        cls.shim_missing = None
        if compiler is None:
            cls.shim_missing = 'no C compiler to build the preloaded library'
            return
        built = subprocess.run([compiler, '-shared', '-fPIC', '-O2', '-o', str(cls.shim),
                                str(SHIM_SOURCE), '-ldl'], capture_output=True)
        if built.returncode != 0:
            cls.shim_missing = 'the preloaded library does not build: %r' % built.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.shim_directory, ignore_errors=True)

    def run_short(self, *arguments, paths=(), dup=False, stdin=b'', program=OXL):
        """oxl whose opens of the paths (or of files below them), and copies of
        a standard descriptor when dup, fail for want of descriptors."""
        if self.shim_missing:
            self.skipTest(self.shim_missing)
        env = {'LD_PRELOAD': str(self.shim),
               # The sanitizer runtime is not the first library then.
               'ASAN_OPTIONS': ':'.join(filter(None, [os.environ.get('ASAN_OPTIONS'),
                                                      'verify_asan_link_order=0'])),
               'OXL_TEST_EMFILE_PATHS': ':'.join(str(path) for path in paths)}
        if dup:
            env['OXL_TEST_EMFILE_DUP'] = '1'
        return self.run_oxl(*arguments, env=env, stdin=stdin, program=program)

    def assert_no_verdict(self, result, what):
        for verdict in VERDICTS:
            self.assertNotIn(verdict, result.err, what)
        self.assertNotEqual(result.code, 4, what)

    def test_a_failure_is_said_without_a_copy_of_standard_error(self):
        # The error line is written to descriptor 2 itself when no copy of it
        # can be made; with a copy, the same line.
        refused = b'Logon Failed: Failed to connect to server: HTTP Error 7: '
        for arguments, code, start in [
                (['login', '-q', '--server=https://127.0.0.1:1', '--user=U', '--password=P'],
                 2, refused),
                (['GET', 'computers'], 3, b"No cached session exists.  Use the command "),
                (['unknown'], 255, b'Usage: oxl <GET|DELETE> <Resource>')]:
            for dup in (False, True):
                with self.subTest(command=arguments[0], refused_copy=dup):
                    result = self.run_short(*arguments, dup=dup)
                    self.assertEqual(result.code, code, result.err)
                    self.assertTrue(result.err.startswith(start), result.err)
                    self.assertTrue(result.err.endswith(b'\n'), result.err)

    def test_a_trust_store_that_cannot_be_read_is_no_verdict(self):
        # The server's certificate is valid, its root in the system store:
        # its file, or its hashed folder, cannot be opened. The login ends
        # with that error: no question, nothing stored; a request writes no
        # output file. An absent store is still no error (not trusted).
        server = self.serve()
        folder = self.world.root / 'certs'
        folder.mkdir()
        name = subprocess.run(['openssl', 'x509', '-hash', '-noout', '-in',
                               str(CERT_DIR / 'ca.pem')], capture_output=True,
                              check=True).stdout.decode().strip()
        shutil.copy(CERT_DIR / 'ca.pem', folder / (name + '.0'))
        in_folder = {'SSL_CERT_FILE': str(CERT_DIR / 'other-ca.pem'), 'SSL_CERT_DIR': str(folder)}
        output = self.world.root / 'computers.out'
        self.assertEqual(self.world.run(*self.login_arguments(server)).out, LOGGED_IN)
        for store, env, blocked in [('file', {}, CERT_DIR / 'ca.pem'),
                                    ('folder', in_folder, folder)]:
            self.world.env.update(env)
            failed = b'Failed to read the trusted certificates in "%s"' % bytes(blocked)
            for arguments, code, start, stdin in [
                    (self.login_arguments(server), 2, CONNECT_FAILED, b''),
                    (self.login_arguments(server, quiet=False), 2, CONNECT_FAILED, b'y\ny\n'),
                    (['GET', 'computers', '--outFile', str(output)], 255, UNEXPECTED, b'')]:
                with self.subTest(store=store, command=arguments[:2]):
                    result = self.run_short(*arguments, paths=[blocked], stdin=stdin)
                    what = (result.code, result.err)
                    self.assert_no_verdict(result, what)
                    self.assertEqual((result.code, result.err),
                                     (code, start + failed + SHORT_OF_DESCRIPTORS))
                    self.assertFalse(output.exists())
                    self.assertFalse(self.trust_directory().exists())
                    # The same command with the store readable.
                    result = self.run_short(*arguments, stdin=stdin)
                    self.assertEqual((result.code, result.err), (0, b''))
                    output.unlink(missing_ok=True)
        # A store that is not there at all: the server is not trusted, as before.
        self.world.env.update({'SSL_CERT_FILE': str(self.world.root / 'none.pem'),
                               'SSL_CERT_DIR': str(self.world.root / 'none')})
        result = self.run_short(*self.login_arguments(server), paths=[CERT_DIR / 'ca.pem'])
        self.assertEqual((result.code, result.err),
                         (4, b"Logon Failed: The server's SSL certificate is not trusted.\n"))

    def test_stored_and_console_certificates_that_cannot_be_opened_are_no_verdict(self):
        # The server's own certificate, which the system store does not know:
        # the copy stored for it, or the console's that a first login imports.
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        server = TestServer(cert=TRUST_CERTS / 'pinned.pem', key=TRUST_CERTS / 'pinned.key')
        self.addCleanup(server.close)
        pinned = (TRUST_CERTS / 'pinned.pem').read_bytes()
        console = self.world.home / 'data' / 'Quillon' / 'Tessary Console' / '127.0.0.1'
        console.mkdir(parents=True)
        stored = self.trust_directory() / 'CustomSSLCertificate.crt'
        imported = console / 'CustomSSLCertificate.crt'
        for name, file, code, start in [('stored', stored, 2, CONNECT_FAILED),
                                        ('console', imported, 255, UNEXPECTED)]:
            with self.subTest(certificate=name):
                file.parent.mkdir(parents=True, exist_ok=True)
                file.write_bytes(pinned)
                for quiet in (True, False):
                    result = self.run_short(*self.login_arguments(server, quiet), paths=[file],
                                            stdin=b'y\ny\n')
                    self.assert_no_verdict(result, (quiet, result.err))
                    self.assertEqual((result.code, result.err),
                                     (code, start + b'Failed to read "%s"' % bytes(file) +
                                      SHORT_OF_DESCRIPTORS))
                    self.assertEqual(file.read_bytes(), pinned)
                    self.assertEqual(stored.exists(), name == 'stored')
                # Readable, it trusts the server.
                self.assertEqual(self.run_short(*self.login_arguments(server)).out, LOGGED_IN)
                stored.unlink()
                file.unlink(missing_ok=True)

    def test_a_stored_masthead_that_cannot_be_opened_is_no_verdict(self):
        # The program built with the test PKI's roots; the server's leaf is a
        # server signing certificate that the stored masthead vouches for.
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        server = TestServer(cert=TRUST_CERTS / 'signing.pem', key=TRUST_CERTS / 'signing.key')
        self.addCleanup(server.close)
        stored = self.trust_directory() / 'masthead.tkzp'
        self.trust_directory().mkdir(parents=True)
        shutil.copy(PKI_DIR / 'mastheads' / 'good-sha256.tkzp', stored)
        result = self.run_short(*self.login_arguments(server), paths=[stored],
                                program=ROOTS_BINARY)
        self.assert_no_verdict(result, result.err)
        self.assertEqual((result.code, result.err),
                         (2, CONNECT_FAILED + b'Failed to read "%s"' % bytes(stored) +
                          SHORT_OF_DESCRIPTORS))
        self.assertEqual(os.listdir(self.trust_directory()), ['masthead.tkzp'])
        # Readable, it trusts the server.
        result = self.run_short(*self.login_arguments(server), program=ROOTS_BINARY)
        self.assertEqual((result.code, result.out), (0, LOGGED_IN))


class KeyOutOfRoomTest(ShortResourcesTest):
    """The data-protection key, made at the first login, cannot be written:
    the run says why, as the session cache's write would, and leaves no key."""

    def key_folder(self):
        return self.world.root / 'win32' / 'user' / 'dpapi'

    def assert_out_of_room(self, result):
        # The key's file and the system's reason.
        disk_full = UNEXPECTED + b'File error "class DiskFullError" on "%s" : "Windows Error ' \
            b'0x70%%: There is not enough space on the disk."\n' % \
            str(self.key_folder() / 'user.key').encode()
        self.assertEqual((result.code, result.out, result.err), (255, b'', disk_full))
        self.assertEqual(os.listdir(self.key_folder()) if self.key_folder().exists() else [], [])

    def test_a_file_size_limit(self):
        server = self.serve()
        self.assert_out_of_room(self.run_oxl(*self.login_arguments(server),
                                             preexec=limited(fsize=0)))
        # With room the same login succeeds.
        self.assertEqual(self.world.run(*self.login_arguments(server)).out, LOGGED_IN)

    def test_a_full_disk(self):
        if os.geteuid() != 0:
            self.skipTest('a full file system of its own (a tmpfs) needs root')
        server = self.serve()
        user = self.world.root / 'win32' / 'user'
        user.mkdir(parents=True)
        # A tmpfs of one page, filled.
        script = ('mount -t tmpfs -o size=4k,mode=0700 none "$0" && '
                  'head -c 4096 /dev/zero > "$0/filler"; exec "$@"')
        process = subprocess.run(['unshare', '-m', 'sh', '-c', script, str(user), OXL,
                                  *self.login_arguments(server)],
                                 capture_output=True, env=self.world.env, timeout=TIMEOUT * 2)
        self.assert_out_of_room(Result(process.returncode, process.stdout, process.stderr))


class WithoutProcTest(ShortResourcesTest):
    """/proc covered by an empty tmpfs in a mount namespace of the run's own.
    The sanitizer runtime cannot run without the process's memory map (it
    reports false errors at the first exception): for the sanitizer build
    the tmpfs holds the two files it reads, /proc/self/maps and
    /proc/self/environ (where it finds its options), as links into a /proc
    mounted elsewhere; nothing that oxl reads. Its leak check, which needs
    /proc/<pid>/task, is off there."""

    SANITIZER_WARNING = re.compile(rb'==\d+==WARNING: reading executable name failed[^\n]*\n')

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest('covering /proc needs root (a mount namespace of its own)')
        self.real_proc = self.world.root / 'proc'
        self.real_proc.mkdir()
        self.maps = self.sanitized()

    def run_without_proc(self, *arguments, maps=None):
        maps = self.maps if maps is None else maps
        script = 'mount -t tmpfs none /proc && '
        if maps:
            script = ('mount -t proc proc "$0" && ' + script +
                      'mkdir /proc/self && ln -s "$0/self/maps" /proc/self/maps && '
                      'ln -s "$0/self/environ" /proc/self/environ && ')
        env = dict(self.world.env)
        if maps:
            env['ASAN_OPTIONS'] = ':'.join(filter(None, [env.get('ASAN_OPTIONS'),
                                                         'detect_leaks=0']))
        process = subprocess.run(['unshare', '-m', 'sh', '-c', script + 'exec "$@"',
                                  str(self.real_proc), OXL, *arguments],
                                 capture_output=True, env=env, timeout=TIMEOUT * 2)
        return Result(process.returncode, process.stdout,
                      self.SANITIZER_WARNING.sub(b'', process.stderr))

    def sanitized(self):
        """Whether this oxl needs the memory map: its sanitizer runtime fails
        without."""
        return b'AddressSanitizer' in self.run_without_proc(maps=False).err

    def test_every_command_runs_without_proc(self):
        usage = self.world.run()
        self.assertEqual(usage.code, 255)
        bare = self.run_without_proc()
        self.assertEqual((bare.code, bare.err), (255, usage.err))
        server = self.serve()
        login = self.run_without_proc(*self.login_arguments(server))
        self.assertEqual((login.code, login.out, login.err), (0, LOGGED_IN, b''))
        # The key was made without /proc: the request unprotects the session.
        output = self.world.root / 'computers.out'
        request = self.run_without_proc('GET', 'computers', '--outFile', str(output))
        self.assertEqual((request.code, request.out, request.err), (0, b'\n', b''))
        expected = self.world.run('GET', 'computers')
        self.assertEqual(expected.code, 0)
        self.assertEqual(output.read_bytes() + b'\n', expected.out)


class ConsoleCertificateTest(ShortResourcesTest):
    def test_a_console_certificate_that_is_no_regular_file_is_named(self):
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        server = TestServer(cert=CERT_DIR / 'trust' / 'pinned.pem',
                            key=CERT_DIR / 'trust' / 'pinned.key')
        self.addCleanup(server.close)
        console = self.world.home / 'data' / 'Quillon' / 'Tessary Console' / '127.0.0.1'
        console.mkdir(parents=True)
        certificate = console / 'CustomSSLCertificate.crt'
        for kind, make in [('fifo', lambda: os.mkfifo(certificate, 0o600)),
                           ('folder', lambda: certificate.mkdir())]:
            with self.subTest(kind=kind):
                make()
                result = self.world.run(*self.login_arguments(server))
                self.assertEqual((result.code, result.out, result.err),
                                 (255, b'', UNEXPECTED + b'"' + bytes(certificate) +
                                  b'" is not a regular file. (class BIO_read_filenameFailed)\n'))
                self.assertFalse((self.trust_directory() / 'CustomSSLCertificate.crt').exists())
                certificate.rmdir() if kind == 'folder' else certificate.unlink()
        # A regular file there is imported, as before.
        certificate.write_bytes((CERT_DIR / 'trust' / 'pinned.pem').read_bytes())
        self.assertEqual(self.world.run(*self.login_arguments(server)).out, LOGGED_IN)


if __name__ == '__main__':
    unittest.main()
