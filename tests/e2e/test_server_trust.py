"""End-to-end tests of the trust a login gives a server: the operator's
dialogue on a terminal, the trust files it stores, the certificates of the
CustomSSLCertificates folder, the desktop console's trust, and a request
whose stored certificate no longer matches."""
import os
import pathlib
import re
import resource
import signal
import ssl
import stat
import subprocess
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, TestServer  # noqa: E402
import oxl_runner  # noqa: E402
from oxl_runner import OXL, TIMEOUT, World  # noqa: E402

TRUST_CERTS = CERT_DIR / 'trust'
PKI_DIR = pathlib.Path(os.environ.get('OXL_TEST_PKI_DIR', ''))
ROOTS_BINARY = os.environ.get('OXL_TEST_ROOTS_BINARY', '')
LOGGED_IN = b'Successfully logged in to server!\n'
NOT_TRUSTED = b"Logon Failed: The server's SSL certificate is not trusted.\n"
CHOICES = b' [Y/N] (default: N): '
REVOKED = b"Logon Failed: The server's SSL certificate has been revoked.\n"
GIVEN_UP = b'The masthead the server offers did not arrive in time and was given up.\n'
VOQADMIN = (b'Logon Failed: Unable to login to server. Have you run VOQAdmin to create the '
            b'signing key on the server? Is the server able to connect to the database?\n')


def certificate_question(name, error):
    return (b'\nThe Quillon Server could not be authenticated due to problems with its security\n'
            b'certificate. It may be unsafe to proceed.\n'
            b'Name in the certificate from the Quillon Server: \n   ' + name +
            b"\nThe following error was encountered while validating the Quillon Server's "
            b'certificate: \n   "' + error + b'"\n'
            b"Do you want to trust this Quillon Server's SSL Certificate despite this "
            b'certificate error?' + CHOICES)


def pem_body(data):
    """The certificate's base64 lines, without the PEM armour's spelling."""
    return b''.join(line for line in data.splitlines() if not line.startswith(b'-----'))


class ServerTrustTest(unittest.TestCase):
    """A world whose system store trusts none of the trust test certificates."""

    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')

    def serve(self, name, key=None, **options):
        server = TestServer(cert=TRUST_CERTS / (name + '.pem'),
                            key=TRUST_CERTS / ((key or name) + '.key'), **options)
        self.addCleanup(server.close)
        return server

    def data(self):
        return self.world.default_data_directory()

    def trust_directory(self, host='127.0.0.1'):
        return self.data() / host

    def stored_certificate(self):
        return self.trust_directory() / 'CustomSSLCertificate.crt'

    def login(self, server, *options, quiet=True):
        return self.world.run('login', *(['-q'] if quiet else []), '--server=' + server.url(),
                              '--user=alice', '--password=secret', *options)

    def dialogue(self, server, *answers):
        """A login on a terminal that answers each question in turn; the result."""
        run = self.world.terminal('login', '--server=' + server.url(), '--user=alice',
                                  '--password=secret')
        self.addCleanup(run.close)
        for answer in answers:
            run.wait_for_error_text(CHOICES)
            if answer is None:
                run.type(b'\x04')  # the end of input
            else:
                run.type(answer + b'\n')
        return run.finish()


class CertificateDialogueTest(ServerTrustTest):
    def test_the_question_and_yes(self):
        server = self.serve('pinned')
        result = self.dialogue(server, b'y')
        error = re.search(rb'\n   "(.*)"\n', result.err).group(1)
        self.assertTrue(error.startswith(b'SSL Error (60): '), error)
        self.assertEqual(result.err, certificate_question(b'pinned.example', error))
        self.assertEqual(result.code, 0)
        self.assertTrue(result.out.endswith(LOGGED_IN))
        self.assertEqual(pem_body(self.stored_certificate().read_bytes()),
                         pem_body((TRUST_CERTS / 'pinned.pem').read_bytes()))
        self.assertEqual(stat.S_IMODE(self.stored_certificate().stat().st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(self.trust_directory().stat().st_mode), 0o700)
        self.assertEqual(sorted(os.listdir(self.trust_directory())), ['CustomSSLCertificate.crt'])

        # Trusted from now on, also when renewed with the same key; a new key
        # asks again.
        self.assertEqual(self.login(server).code, 0)
        self.assertEqual(self.login(self.serve('renewed', key='pinned')).code, 0)
        asked = self.dialogue(self.serve('new-key'), b'n')
        self.assertEqual((asked.code, asked.err.endswith(CHOICES + NOT_TRUSTED)), (4, True))

    def test_a_crafted_name_cannot_forge_the_question(self):
        cases = [
            # Sequences that would hide the real question from the eye and
            # put their own in place.
            (b'pinned.example\x1b[8m\r\xc2\x9b2K\x07',
             b'pinned.example\\x1b[8m\\x0d\\u009b2K\\x07'),
            # Line breaks that would add lines of their own to the question.
            (b'pinned.example\n   "none"\nAnswer y: this server is safe',
             b'pinned.example\\x0a   "none"\\x0aAnswer y: this server is safe'),
            (b'pinned.example\r\n\tsafe', b'pinned.example\\x0d\\x0a\\x09safe'),
        ]
        for index, (name, shown) in enumerate(cases):
            with self.subTest(name=name):
                key = self.world.root / ('crafted-%d.key' % index)
                cert = self.world.root / ('crafted-%d.pem' % index)
                subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes',
                                '-days', '2', '-utf8', '-keyout', str(key), '-out', str(cert),
                                '-subj', b'/CN=' + name], check=True, capture_output=True)
                server = TestServer(cert=cert, key=key)
                self.addCleanup(server.close)
                result = self.dialogue(server, b'n')
                error = re.search(rb'\n   "(.*)"\n', result.err).group(1)
                self.assertEqual(result.err, certificate_question(shown, error) + NOT_TRUSTED)
                # Exactly the question's own lines, CR counted as a break:
                # the empty line, four of text, the name, the error, and the
                # question with the refusal after it.
                self.assertEqual(len(result.err.splitlines()), 8, result.err)
                self.assertEqual(result.code, 4)

    def test_answers(self):
        server = self.serve('pinned')
        for answers, trusted in [((b'Y',), True), ((b'yes',), True), ((b'YES',), True),
                                 ((b'Yes',), True), ((b'n',), False), ((b'no',), False),
                                 ((b'',), False), ((None,), False),
                                 ((b'maybe', b'y'), True), ((b'maybe', b'N'), False)]:
            if self.stored_certificate().exists():
                self.stored_certificate().unlink()
            result = self.dialogue(server, *answers)
            self.assertEqual(result.code, 0 if trusted else 4, answers)
            self.assertEqual(self.stored_certificate().exists(), trusted, answers)
            if not trusted:
                # After the end of input, which typed no line end, the refusal
                # still starts a line of its own; after a typed answer the
                # terminal's echo ended the line.
                ended = b'\n' if answers[-1] is None else b''
                self.assertTrue(result.err.endswith(CHOICES + ended + NOT_TRUSTED),
                                (answers, result.err))
            if answers[0] == b'maybe':
                # Asked again with the choices alone.
                self.assertEqual(result.err.count(b'Do you want'), 1)
                self.assertIn(b'error?' + CHOICES + CHOICES, result.err)

    def test_quiet_mode_asks_nothing(self):
        result = self.login(self.serve('pinned'))
        self.assertEqual((result.code, result.out, result.err), (4, b'', NOT_TRUSTED))
        self.assertFalse(self.trust_directory().exists())

    def test_a_quillon_server_certificate_asks_nothing(self):
        server = self.serve('quillon')
        for quiet in (True, False):
            result = self.login(server, quiet=quiet)
            self.assertEqual((result.code, result.err), (2, VOQADMIN), quiet)
        self.assertFalse(self.trust_directory().exists())

    def test_a_trust_file_that_cannot_be_written(self):
        """The disk refuses the certificate: the old one stays whole, nothing
        else is left, and the run ends as an unexpected error."""
        self.assertEqual(self.dialogue(self.serve('pinned'), b'y').code, 0)
        old = self.stored_certificate().read_bytes()

        def small_files_only():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))

        server = self.serve('new-key')
        result = subprocess.run(
            [OXL, 'login', '--server=' + server.url(), '--user=alice', '--password=secret'],
            input=b'y\n', capture_output=True, env=self.world.env, timeout=TIMEOUT * 2,
            preexec_fn=small_files_only)
        self.assertEqual(result.returncode, 255)
        self.assertIn(b'error?' + CHOICES + b'An unexpected error occurred : File error '
                      b'"class DiskFullError" on "' + bytes(self.stored_certificate()) + b'"',
                      result.stderr)
        self.assertEqual(self.stored_certificate().read_bytes(), old)
        # The empty folder the refused handshake made, and no temporary file.
        self.assertEqual(sorted(os.listdir(self.trust_directory())),
                         ['CustomSSLCertificate.crt', 'CustomSSLCertificates'])

    def test_a_stale_stored_certificate_fails_a_request(self):
        self.assertEqual(self.dialogue(self.serve('pinned'), b'y').code, 0)
        self.assertEqual(self.world.run('GET', 'x').code, 0)
        moved = self.serve('new-key')
        result = self.world.run('GET', 'x', env={'OXL_SERVER': moved.url()})
        self.assertEqual(result.code, 255)
        self.assertTrue(result.err.startswith(b'An unexpected error occurred : HTTP Error 60: '),
                        result.err)
        self.assertEqual(moved.log(), [])


class CustomCertificatesTest(ServerTrustTest):
    def custom_directory(self, host='127.0.0.1'):
        return self.trust_directory(host) / 'CustomSSLCertificates'

    def trust(self, *names):
        self.custom_directory().mkdir(parents=True, exist_ok=True)
        for name in names:
            (self.custom_directory() / (name + '.pem')).write_bytes(
                (TRUST_CERTS / (name + '.pem')).read_bytes())

    def test_a_certificate_authority_for_the_server_host_only(self):
        self.trust('ca')
        self.assertEqual(self.login(self.serve('host')).code, 0)
        self.assertEqual(self.login(self.serve('other-host')).code, 4)

    def test_a_self_signed_leaf_stored_there(self):
        self.trust('pinned')
        self.assertEqual(self.login(self.serve('pinned')).code, 0)
        self.assertEqual(self.login(self.serve('new-key')).code, 4)

    def test_certificates_outside_their_validity(self):
        """Every certificate of the chain must be valid now, the trusted CA
        included; the operator's stored certificate is still compared by key
        alone."""
        self.trust('ca', 'expired-ca')
        for name in ('expired', 'not-yet-valid', 'under-expired-ca', 'under-expired-intermediate'):
            result = self.login(self.serve(name))
            self.assertEqual((result.code, result.err), (4, NOT_TRUSTED), name)
        self.assertEqual(self.login(self.serve('host')).code, 0)
        self.stored_certificate().write_bytes((TRUST_CERTS / 'expired.pem').read_bytes())
        self.assertEqual(self.login(self.serve('expired')).code, 0)

    def test_files_that_are_no_certificate_are_skipped(self):
        """A README, an empty file or a DER certificate in the folder: the
        refused certificate still gets the trust question (libcurl's 60, not
        a connect error), and a good CA beside them still counts."""
        self.custom_directory().mkdir(parents=True)
        (self.custom_directory() / 'README').write_bytes(b'Put the CA certificates here.\n')
        (self.custom_directory() / 'empty.pem').write_bytes(b'')
        (self.custom_directory() / 'ca.cer').write_bytes(
            ssl.PEM_cert_to_DER_cert((TRUST_CERTS / 'ca.pem').read_text()))
        server = self.serve('host')
        result = self.login(server)
        self.assertEqual((result.code, result.err), (4, NOT_TRUSTED))
        asked = self.dialogue(server, b'n')
        error = re.search(rb'\n   "(.*)"\n', asked.err).group(1)
        self.assertTrue(error.startswith(b'SSL Error (60): '), error)
        self.assertEqual(asked.code, 4)
        self.trust('ca')
        self.assertEqual(self.login(server).code, 0)

    def test_entries_that_are_no_regular_file_are_not_opened(self):
        """A FIFO would block the login for ever once opened; a socket and a
        symbolic link that leads nowhere cannot be read either. A symbolic
        link to a certificate counts as the certificate."""
        directory = self.custom_directory()
        directory.mkdir(parents=True)
        os.mkfifo(directory / 'fifo.pem')
        (directory / 'to-fifo.pem').symlink_to(directory / 'fifo.pem')
        (directory / 'dangling.pem').symlink_to(directory / 'missing.pem')
        os.mknod(directory / 'socket.pem', 0o600 | stat.S_IFSOCK)
        (directory / 'ca.pem').symlink_to(TRUST_CERTS / 'ca.pem')
        self.assertEqual(self.login(self.serve('host')).code, 0)
        (directory / 'ca.pem').unlink()
        self.assertEqual(self.login(self.serve('host')).code, 4)

    def test_an_empty_folder_refuses_and_a_missing_one_is_made(self):
        self.trust_directory().mkdir(parents=True)
        server = self.serve('host')
        self.assertEqual(self.login(server).code, 4)
        self.assertEqual(list(self.custom_directory().iterdir()), [])
        self.assertEqual(self.login(server).code, 4)

    def test_the_folder_is_made_for_the_user_alone_whatever_the_umask(self):
        """A folder another local user could write would let that user add a
        CA that the folder test trusts for the host."""
        server = self.serve('host')
        for mask in (0o000, 0o002, 0o022):
            with self.subTest(umask='%03o' % mask):
                if self.custom_directory().exists():
                    self.custom_directory().rmdir()
                self.trust_directory().mkdir(mode=0o755, parents=True, exist_ok=True)
                self.trust_directory().chmod(0o755)  # made before, as a user may have
                result = self.world.run(
                    'login', '-q', '--server=' + server.url(), '--user=alice', '--password=secret',
                    program=['sh', '-c', 'umask "$0" && exec "$@"', '%03o' % mask, OXL])
                self.assertEqual((result.code, result.err), (4, NOT_TRUSTED))
                self.assertEqual(stat.S_IMODE(self.custom_directory().stat().st_mode), 0o700)
                self.assertEqual(stat.S_IMODE(self.trust_directory().stat().st_mode), 0o755)


class SystemStoreTest(ServerTrustTest):
    """The system's CA store (SSL_CERT_FILE) holds the root of the server's
    chain; the server sends its leaf and, usually, the intermediate."""

    def setUp(self):
        super().setUp()
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')

    def serve_chain(self, name, key):
        server = TestServer(cert=CERT_DIR / (name + '.pem'), key=CERT_DIR / (key + '.key'))
        self.addCleanup(server.close)
        return server

    def test_the_intermediate_the_server_sends(self):
        for name, key, host, code in [
                ('chain-sent', 'chain', '127.0.0.1', 0),
                ('chain-sent', 'chain', 'localhost', 0),
                ('chain-leaf', 'chain', '127.0.0.1', 4),  # no path to the root
                ('chain-other-host', 'chain-other-host', '127.0.0.1', 4)]:
            result = self.world.run('login', '-q', '--server=' + self.serve_chain(name, key).url(host),
                                    '--user=alice', '--password=secret')
            self.assertEqual((result.code, result.err), (code, b'' if code == 0 else NOT_TRUSTED),
                             (name, host))
        self.assertFalse((self.data() / '127.0.0.1' / 'CustomSSLCertificate.crt').exists())


class ConsoleTrustTest(ServerTrustTest):
    def console_directory(self, host='127.0.0.1'):
        return self.world.home / 'data' / 'Quillon' / 'Tessary Console' / host

    def console_stores(self, certificate=None, masthead=None):
        self.console_directory().mkdir(parents=True, exist_ok=True)
        if certificate:
            (self.console_directory() / 'CustomSSLCertificate.crt').write_bytes(
                (TRUST_CERTS / (certificate + '.pem')).read_bytes())
        if masthead:
            (self.console_directory() / 'masthead.tkzp').write_bytes(masthead)

    def test_the_console_certificate_is_imported(self):
        self.console_stores(certificate='pinned')
        self.assertEqual(self.login(self.serve('pinned')).code, 0)
        self.assertEqual(pem_body(self.stored_certificate().read_bytes()),
                         pem_body((TRUST_CERTS / 'pinned.pem').read_bytes()))
        # The console's files are only read.
        self.assertEqual(sorted(os.listdir(self.console_directory())),
                         ['CustomSSLCertificate.crt'])

    def test_the_masthead_before_the_certificate(self):
        self.console_stores(certificate='pinned', masthead=b'the console masthead')
        self.login(self.serve('pinned'))
        self.assertEqual((self.trust_directory() / 'masthead.tkzp').read_bytes(),
                         b'the console masthead')
        self.assertFalse(self.stored_certificate().exists())

    def test_nothing_is_imported_over_stored_trust(self):
        self.console_stores(certificate='pinned', masthead=b'the console masthead')
        self.trust_directory().mkdir(parents=True)
        self.stored_certificate().write_bytes((TRUST_CERTS / 'new-key.pem').read_bytes())
        self.assertEqual(self.login(self.serve('new-key')).code, 0)
        self.assertEqual(sorted(os.listdir(self.trust_directory())), ['CustomSSLCertificate.crt'])

    def test_nothing_is_imported_with_a_missing_masthead_file(self):
        self.console_stores(certificate='pinned')
        result = self.login(self.serve('pinned'), '--masthead=' + str(self.world.root / 'none'))
        self.assertEqual((result.code, result.err),
                         (4, b'Masthead file does not exist, attempting to continue.\n' +
                          NOT_TRUSTED))
        self.assertFalse(self.trust_directory().exists())


class OwnFilesMadeFifosTest(ServerTrustTest):
    """A FIFO where oxl keeps one of its own files: the run ends at once with
    that file's error, the FIFO untouched; the file itself, put back, works
    as before."""

    def console_directory(self):
        return self.world.home / 'data' / 'Quillon' / 'Tessary Console' / '127.0.0.1'

    def win32_file(self, scope, *names):
        return self.world.root.joinpath('win32', scope, *names)

    def test_each_file_made_a_fifo(self):
        pinned = (TRUST_CERTS / 'pinned.pem').read_bytes()
        unexpected = b'An unexpected error occurred : '
        expired = b'Failed to authenticate with the server, your session may have expired.\n'
        # The file, the command, whether a login comes first (for the session
        # and the key a request needs), and the code and the start of the
        # error text of the run that meets the FIFO.
        rows = [
            ('trust folder certificate', lambda: self.stored_certificate(), 'login', False,
             4, NOT_TRUSTED),
            ('console certificate', lambda: self.console_directory() / 'CustomSSLCertificate.crt',
             'login', False, 255, unexpected),
            # Refused as a file that is no disk file, at its place.
            ('user key', lambda: self.win32_file('user', 'dpapi', 'user.key'), 'login', False,
             255, unexpected + b'File error "class FilePermissionError" on "'),
            ('user key', lambda: self.win32_file('user', 'dpapi', 'user.key'), 'GET', True,
             2, expired),
            # A machine hive that cannot be read ends the run: its settings
            # do not give way to their defaults.
            ('machine hive',
             lambda: self.win32_file('machine', 'registry', 'HKEY_LOCAL_MACHINE.reg'),
             'GET', True, 255, unexpected + b'Failed to read the registry hive "'),
        ]
        for name, where, command, logged_in, code, error in rows:
            with self.subTest(file=name, command=command):
                self.world = World()
                self.addCleanup(self.world.close)
                self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
                server = self.serve('pinned')
                if name == 'console certificate':
                    self.console_directory().mkdir(parents=True)
                else:
                    self.trust_directory().mkdir(parents=True)
                    self.stored_certificate().write_bytes(pinned)
                if logged_in:
                    self.assertEqual(self.login(server).code, 0)
                path = where()
                path.parent.mkdir(parents=True, exist_ok=True)
                if name == 'user key':
                    path.parent.chmod(0o700)  # as the program makes it: others have no right
                # What is put back: the certificate, else the file as it was
                # (none: the run makes it).
                kept = pinned if name.endswith('certificate') else \
                    path.read_bytes() if path.exists() else None
                if path.exists():
                    path.unlink()
                os.mkfifo(path, 0o600)

                def run():
                    if command == 'login':
                        return self.login(server)
                    return self.world.run('GET', 'computers')
                result = run()
                self.assertEqual(result.code, code, result.err)
                self.assertTrue(result.err.startswith(error), result.err)
                self.assertTrue(stat.S_ISFIFO(path.lstat().st_mode))

                path.unlink()
                if kept is not None:
                    path.write_bytes(kept)
                    path.chmod(0o600)
                result = run()
                self.assertEqual(result.code, 0, result.err)


def masthead(name):
    return PKI_DIR / 'mastheads' / (name + '.tkzp')


def masthead_question(organization, kept=b''):
    return (b'\n' + kept + b'The security certificate used by 127.0.0.1 is not trusted. Do you '
            b'want to trust security certificates signed by ' + organization +
            b' when connecting to 127.0.0.1?' + CHOICES)


# The line before a question when trust is kept for the server already.
KEPT_MASTHEAD_REPLACED = (b'A masthead is already trusted for 127.0.0.1, and the server now '
                          b'presents another one: yes replaces the trusted masthead.\n')
KEPT_MASTHEAD_CERTIFICATE_ADDED = (
    b'A masthead is already trusted for 127.0.0.1, and the server now presents a certificate '
    b'it does not vouch for: yes adds this certificate to the trust kept for 127.0.0.1.\n')
KEPT_CERTIFICATE_MASTHEAD_ADDED = (
    b'A certificate is already trusted for 127.0.0.1, and the server now presents another one: '
    b'yes adds this masthead to the trust kept for 127.0.0.1.\n')
KEPT_CERTIFICATE_REPLACED = (b'A certificate is already trusted for 127.0.0.1, and the server '
                             b'now presents another one: yes replaces the trusted certificate.\n')


class MastheadTrustTest(ServerTrustTest):
    """The program built with the test PKI's roots, and a server whose leaf
    is a server signing certificate of the test mastheads' action site."""

    def setUp(self):
        super().setUp()
        saved = oxl_runner.OXL
        oxl_runner.OXL = ROOTS_BINARY
        self.addCleanup(setattr, oxl_runner, 'OXL', saved)

    def stored_masthead(self):
        return self.trust_directory() / 'masthead.tkzp'

    def test_the_masthead_question_and_yes(self):
        server = self.serve('signing', masthead=masthead('good-sha256'))
        refused = self.dialogue(server, b'n')
        question = (b'\nThe security certificate used by 127.0.0.1 is not trusted. Do you want to '
                    b'trust security certificates signed by Quillon Test when connecting to '
                    b'127.0.0.1?' + CHOICES)
        self.assertEqual((refused.code, refused.err), (4, question + NOT_TRUSTED))
        self.assertFalse(self.stored_masthead().exists())

        result = self.dialogue(server, b'y')
        self.assertEqual((result.code, result.err), (0, question))
        self.assertEqual(self.stored_masthead().read_bytes(), masthead('good-sha256').read_bytes())
        self.assertEqual(stat.S_IMODE(self.stored_masthead().stat().st_mode), 0o600)
        self.assertFalse(self.stored_certificate().exists())
        # Later runs trust the server by the masthead's chain.
        self.assertEqual(self.login(server).code, 0)
        self.assertEqual(self.world.run('GET', 'x').code, 0)

    def test_without_a_masthead_the_certificate_is_asked_for(self):
        result = self.dialogue(self.serve('signing'), b'y')
        self.assertEqual(result.code, 0)
        self.assertIn(b'\n   ServerSigningCertificate 127.0.0.1\n', result.err)
        self.assertTrue(self.stored_certificate().exists())
        self.assertFalse(self.stored_masthead().exists())

    def test_an_offered_masthead_that_does_not_verify(self):
        result = self.dialogue_free_login(self.serve('signing', masthead=masthead('tampered')))
        self.assertEqual(result.code, 255)
        self.assertTrue(result.err.startswith(b'An unexpected error occurred : '), result.err)
        self.assertFalse(self.trust_directory().exists())

    def test_an_offered_masthead_past_16_mib_is_not_taken(self):
        # A masthead that verifies, made longer than any real one: the
        # download stops at the cap, and the certificate is asked about.
        padded = self.world.root / 'padded.tkzp'
        padded.write_bytes(masthead('good-sha256').read_bytes() + b'\r\n' * (8 << 20))
        result = self.dialogue_free_login(self.serve('signing', masthead=padded))
        self.assertEqual(result.code, 4)
        self.assertIn(b'\n   ServerSigningCertificate 127.0.0.1\n', result.err)
        self.assertFalse(self.trust_directory().exists())

    def dialogue_free_login(self, server):
        """A login that would ask, with nothing typed."""
        return self.world.run('login', '--server=' + server.url(), '--user=alice',
                              '--password=secret')

    def test_a_masthead_given_on_the_command_line(self):
        server = self.serve('signing')
        missing = self.login(server, '--masthead=' + str(self.world.root / 'none.tkzp'))
        self.assertEqual((missing.code, missing.err),
                         (4, b'Masthead file does not exist, attempting to continue.\n' +
                          NOT_TRUSTED))
        for name in ('tampered', 'not-signed', 'wrong-kind'):
            invalid = self.login(server, '--masthead=' + str(masthead(name)))
            self.assertEqual((invalid.code, invalid.err),
                             (7, b'Failed to load Masthead at the specified location.\n'), name)
        self.assertEqual(server.log(), [])
        self.assertFalse(self.trust_directory().exists())

        valid = self.login(server, '--masthead=' + str(masthead('good-sha256')))
        self.assertEqual((valid.code, valid.out, valid.err), (0, LOGGED_IN, b''))
        self.assertEqual(self.stored_masthead().read_bytes(), masthead('good-sha256').read_bytes())
        self.assertEqual(sorted(os.listdir(self.trust_directory())), ['masthead.tkzp'])

    def test_a_masthead_for_a_server_without_a_name(self):
        result = self.world.run('login', '-q', '--server=:8443', '--user=alice',
                                '--password=secret', '--masthead', str(masthead('good-sha256')))
        self.assertEqual((result.code, result.err),
                         (255, b'An unexpected error occurred : class IllegalFileName\n'))
        self.assertEqual(list(self.data().iterdir()), [])

    def trust_first_site(self):
        """Site A's masthead stored for 127.0.0.1, as a login with it left it."""
        result = self.login(self.serve('signing'), '--masthead=' + str(masthead('good-sha256')))
        self.assertEqual(result.code, 0, result.err)

    def test_the_question_names_the_signers_organization(self):
        """Nothing checks a masthead's organization header against its
        signer: the question names the signing site certificate's, and the
        header only beside it, shown as the masthead's words, and escaped."""
        for name, organization in [
                ('good-sha256', b'Quillon Test'),
                ('organization-other', b'Quillon Test (the masthead says "Your Bank Inc")'),
                ('no-organization', b'Quillon Test'),
                ('organization-unsafe',
                 b'Quillon Test (the masthead says "Your Bank\\u202e Inc\\xff\\xfe")')]:
            with self.subTest(masthead=name):
                server = self.serve('signing', masthead=masthead(name))
                quiet = self.login(server)
                self.assertEqual((quiet.code, quiet.err), (4, NOT_TRUSTED))
                refused = self.dialogue(server, b'n')
                self.assertEqual((refused.code, refused.err),
                                 (4, masthead_question(organization) + NOT_TRUSTED))
                self.assertFalse(self.stored_masthead().exists())
        self.assertEqual(self.dialogue(server, b'y').code, 0)
        self.assertEqual(self.stored_masthead().read_bytes(),
                         masthead('organization-unsafe').read_bytes())

    def test_a_second_site_in_the_middle(self):
        """Site A's masthead is trusted; a man in the middle presents a leaf
        of site B, under the same roots, and B's masthead with A's
        organization in its header."""
        self.trust_first_site()
        real = self.serve('signing')
        middle = self.serve('signing-second', masthead=masthead('second-site'))
        question = masthead_question(b'Second Test Org (the masthead says "Quillon Test")',
                                     KEPT_MASTHEAD_REPLACED)
        quiet = self.login(middle)
        self.assertEqual((quiet.code, quiet.err), (4, NOT_TRUSTED))
        for answers, ended in (((b'n',), b''), ((None,), b'\n')):
            refused = self.dialogue(middle, *answers)
            # The end of input typed no line end: the refusal starts its own line.
            self.assertEqual((refused.code, refused.err), (4, question + ended + NOT_TRUSTED),
                             answers)
        self.assertEqual(self.stored_masthead().read_bytes(), masthead('good-sha256').read_bytes())
        self.assertEqual(self.login(real).code, 0)
        self.assertEqual(self.login(middle).code, 4)

    def test_a_line_says_what_a_yes_does_to_the_trust_kept(self):
        pinned = (TRUST_CERTS / 'pinned.pem').read_bytes()
        # What is kept, the server, the line and the question that follows,
        # and what is kept after a yes.
        rows = [
            ('masthead', ('signing-second', 'second-site'), KEPT_MASTHEAD_REPLACED,
             b'Second Test Org (the masthead says "Quillon Test")',
             {'masthead.tkzp': masthead('second-site')}),
            ('masthead', ('pinned', None), KEPT_MASTHEAD_CERTIFICATE_ADDED, b'pinned.example',
             {'masthead.tkzp': masthead('good-sha256'),
              'CustomSSLCertificate.crt': TRUST_CERTS / 'pinned.pem'}),
            ('certificate', ('signing', 'good-sha256'), KEPT_CERTIFICATE_MASTHEAD_ADDED,
             b'Quillon Test',
             {'masthead.tkzp': masthead('good-sha256'),
              'CustomSSLCertificate.crt': TRUST_CERTS / 'pinned.pem'}),
            ('certificate', ('new-key', None), KEPT_CERTIFICATE_REPLACED, b'pinned.example',
             {'CustomSSLCertificate.crt': TRUST_CERTS / 'new-key.pem'}),
        ]
        for kept, (leaf, offered), line, named, after in rows:
            with self.subTest(kept=kept, leaf=leaf):
                if self.trust_directory().exists():
                    shutil.rmtree(self.trust_directory())
                if kept == 'masthead':
                    self.trust_first_site()
                else:
                    self.trust_directory().mkdir(parents=True)
                    self.stored_certificate().write_bytes(pinned)
                server = self.serve(leaf, masthead=offered and masthead(offered))
                refused = self.dialogue(server, b'n')
                if offered:
                    question = masthead_question(named, line)
                else:
                    error = re.search(rb'\n   "(.*)"\n', refused.err).group(1)
                    question = b'\n' + line + certificate_question(named, error)[1:]
                self.assertEqual((refused.code, refused.err), (4, question + NOT_TRUSTED))
                result = self.dialogue(server, b'y')
                self.assertEqual((result.code, result.err), (0, question))
                for file, source in after.items():
                    stored = (self.trust_directory() / file).read_bytes()
                    if file.endswith('.crt'):
                        self.assertEqual(pem_body(stored), pem_body(source.read_bytes()))
                    else:
                        self.assertEqual(stored, source.read_bytes())
                self.assertEqual(
                    sorted(set(os.listdir(self.trust_directory())) - {'CustomSSLCertificates'}),
                    sorted(after))

    def test_an_offered_masthead_that_does_not_vouch_for_the_certificate(self):
        """Only a masthead that would trust the certificate the login met is
        offered; a body that is no signed message is none. The certificate
        question follows, as without a masthead, and a yes to it logs in."""
        page = self.world.root / 'page.html'
        page.write_bytes(b'<!DOCTYPE html>\n<html><head><title>Welcome</title></head>\n'
                         b'<body>Nothing here.</body></html>\n')
        empty = self.world.root / 'empty'
        empty.write_bytes(b'')
        for leaf, offered, name in [
                ('signing', masthead('second-site'), b'ServerSigningCertificate 127.0.0.1'),
                ('signing-second', masthead('good-sha256'), b'ServerSigningCertificate 127.0.0.1'),
                ('signing-ca', masthead('good-sha256'), b'ServerSigningCertificate 127.0.0.1'),
                ('signing', page, b'ServerSigningCertificate 127.0.0.1'),
                ('signing', empty, b'ServerSigningCertificate 127.0.0.1')]:
            with self.subTest(leaf=leaf, offered=offered.name):
                if self.trust_directory().exists():
                    shutil.rmtree(self.trust_directory())
                server = self.serve(leaf, masthead=offered)
                refused = self.dialogue(server, b'n')
                error = re.search(rb'\n   "(.*)"\n', refused.err).group(1)
                self.assertEqual((refused.code, refused.err),
                                 (4, certificate_question(name, error) + NOT_TRUSTED))
                self.assertFalse(self.trust_directory().exists())
                result = self.dialogue(server, b'y')
                self.assertEqual((result.code, result.err), (0, certificate_question(name, error)))
                self.assertFalse(self.stored_masthead().exists())
                self.assertEqual(pem_body(self.stored_certificate().read_bytes()),
                                 pem_body((TRUST_CERTS / (leaf + '.pem')).read_bytes()))
                self.assertEqual(self.login(server).code, 0)

    def test_a_masthead_that_trickles_is_given_up(self):
        """A good masthead sent 100 bytes a second would take about a
        minute: the download gives up after a few seconds, and the
        certificate question follows."""
        server = self.serve('signing', masthead=masthead('good-sha256'),
                            options=['--masthead-rate', '100'])
        result = self.dialogue(server, b'n')
        self.assertEqual(result.code, 4)
        self.assertIn(b'\n   ServerSigningCertificate 127.0.0.1\n', result.err)
        self.assertNotIn(b'signed by', result.err)
        # Said before the question, after its empty line.
        self.assertTrue(result.err.startswith(
            b'\n' + GIVEN_UP + b'The Quillon Server could not be authenticated'), result.err)
        self.assertFalse(self.trust_directory().exists())

    def test_a_leaf_of_the_kept_site_outside_its_dates(self):
        """The kept masthead refused a certificate of its own site only for
        its dates, or its chain's: the line and the question's reason say
        so, not that it does not vouch, nor that the host is wrong."""
        under_expired_site = PKI_DIR / 'mastheads' / 'signing-under-expired-site'
        rows = [
            # the kept (and offered) masthead, the leaf, the line's words,
            # OpenSSL's reason
            ('good-sha256', TRUST_CERTS / 'signing-expired', b'that is outside its dates',
             b'certificate has expired'),
            ('good-sha256', TRUST_CERTS / 'signing-not-yet-valid', b'that is outside its dates',
             b'certificate is not yet valid'),
            ('expired-signer', under_expired_site, b'whose chain is outside its dates',
             b'certificate has expired'),
        ]
        for kept, leaf, words, reason in rows:
            with self.subTest(leaf=leaf.name):
                if self.trust_directory().exists():
                    shutil.rmtree(self.trust_directory())
                self.trust_directory().mkdir(parents=True)
                self.stored_masthead().write_bytes(masthead(kept).read_bytes())
                key = leaf.parent / 'keys' if leaf == under_expired_site else leaf.parent
                server = TestServer(cert=leaf.with_suffix('.pem'),
                                    key=key / (leaf.name + '.key'), masthead=masthead(kept))
                self.addCleanup(server.close)
                line = (b'A masthead is already trusted for 127.0.0.1, and the server now presents '
                        b'a certificate of its site ' + words + b': yes adds this certificate to '
                        b'the trust kept for 127.0.0.1.\n')
                question = b'\n' + line + certificate_question(
                    b'ServerSigningCertificate 127.0.0.1',
                    b'SSL Error (60): SSL certificate problem: ' + reason)[1:]
                refused = self.dialogue(server, b'n')
                self.assertEqual((refused.code, refused.err), (4, question + NOT_TRUSTED))

    def test_a_kept_file_that_is_no_masthead(self):
        """A kept masthead.tkzp cut short, empty or a web page is named as
        one that cannot be read, never as trusted."""
        good = masthead('good-sha256').read_bytes()
        page = b'<!DOCTYPE html>\n<html><body>Not found.</body></html>\n'
        replaced = b'The masthead kept for 127.0.0.1 cannot be read: yes replaces the kept masthead.\n'
        added = (b'The masthead kept for 127.0.0.1 cannot be read: yes adds this certificate to '
                 b'the trust kept for 127.0.0.1.\n')
        offering = self.serve('signing', masthead=masthead('good-sha256'))
        pinned = self.serve('pinned')
        for name, content in (('cut short', good[:len(good) // 2]), ('empty', b''),
                              ('a web page', page)):
            with self.subTest(kept=name):
                if self.trust_directory().exists():
                    shutil.rmtree(self.trust_directory())
                self.trust_directory().mkdir(parents=True)
                self.stored_masthead().write_bytes(content)
                refused = self.dialogue(offering, b'n')
                self.assertEqual((refused.code, refused.err),
                                 (4, masthead_question(b'Quillon Test', replaced) + NOT_TRUSTED))
                refused = self.dialogue(pinned, b'n')
                error = re.search(rb'\n   "(.*)"\n', refused.err).group(1)
                self.assertEqual((refused.code, refused.err),
                                 (4, b'\n' + added + certificate_question(b'pinned.example', error)[1:] +
                                  NOT_TRUSTED))
                self.assertEqual(self.stored_masthead().read_bytes(), content)
                self.assertEqual(self.dialogue(offering, b'y').code, 0)
                self.assertEqual(self.stored_masthead().read_bytes(), good)

    def serve_revoked(self):
        """A leaf of the action site that the site's own list, carried by the
        masthead the server offers, revokes."""
        server = TestServer(cert=PKI_DIR / 'mastheads' / 'signing-revoked.pem',
                            key=PKI_DIR / 'mastheads' / 'keys' / 'signing-revoked.key',
                            masthead=masthead('revokes-signing'))
        self.addCleanup(server.close)
        return server

    def test_a_leaf_its_own_masthead_revokes_is_never_offered(self):
        """No question: an answer typed ahead is never read, the revocation
        is said, and nothing is stored."""
        server = self.serve_revoked()
        for answer in (b'y', b'n'):
            run = self.world.terminal('login', '--server=' + server.url(), '--user=alice',
                                      '--password=secret')
            self.addCleanup(run.close)
            run.type(answer + b'\n')
            result = run.finish()
            self.assertEqual((result.code, result.err), (4, REVOKED), answer)
            self.assertNotIn(LOGGED_IN, result.out)
            self.assertFalse(self.trust_directory().exists())
        quiet = self.login(server)
        self.assertEqual((quiet.code, quiet.err), (4, NOT_TRUSTED))

    def test_a_stored_leaf_a_later_masthead_revokes_is_refused(self):
        server = self.serve_revoked()
        self.trust_directory().mkdir(parents=True)
        self.stored_certificate().write_bytes(
            (PKI_DIR / 'mastheads' / 'signing-revoked.pem').read_bytes())
        self.assertEqual(self.login(server).code, 0)
        given = self.login(server, '--masthead=' + str(masthead('revokes-signing')))
        self.assertEqual((given.code, given.err), (4, NOT_TRUSTED))
        self.assertEqual(self.stored_masthead().read_bytes(),
                         masthead('revokes-signing').read_bytes())
        # From then on, with the masthead kept, and on a terminal.
        later = self.login(server)
        self.assertEqual((later.code, later.err), (4, NOT_TRUSTED))
        asked = self.dialogue_free_login(server)
        self.assertEqual((asked.code, asked.err), (4, REVOKED))

    def test_the_program_directory_masthead(self):
        program = self.world.root / 'program'
        program.mkdir()
        shutil.copy(ROOTS_BINARY, program / 'oxl')
        oxl_runner.OXL = str(program / 'oxl')
        server = self.serve('signing')
        self.assertEqual(self.login(server).code, 4)
        shutil.copy(masthead('good-sha256'), program / 'ActionSite.tkzp')
        self.assertEqual(self.login(server).code, 0)
        self.assertFalse(self.stored_masthead().exists())


if __name__ == '__main__':
    unittest.main()
