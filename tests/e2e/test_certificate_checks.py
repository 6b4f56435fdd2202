"""End-to-end tests of how a login judges the server's certificate on each
road that checks a chain of its own (the system store of SSL_CERT_FILE and
the CustomSSLCertificates folder): at the TLS security level of the
connection, for the purpose of a TLS server, with host names as RFC 6125
reads them, and against the address libcurl connects to. The certificates
are made here with the openssl tool; curl 7.88 on the same OpenSSL, given
the same CA, answers as these tests expect."""
import os
import pathlib
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, LoopbackProxy, TestServer  # noqa: E402
import oxl_runner  # noqa: E402
from oxl_runner import World  # noqa: E402

PKI_DIR = pathlib.Path(os.environ.get('OXL_TEST_PKI_DIR', ''))
ROOTS_BINARY = os.environ.get('OXL_TEST_ROOTS_BINARY', '')
NOT_TRUSTED = b"Logon Failed: The server's SSL certificate is not trusted.\n"
CHOICES = b' [Y/N] (default: N): '
EC = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256']
ROADS = ('system store', 'folder')


class Certificates:
    """A CA and the leaves it issues, made by the openssl tool in a folder."""

    def __init__(self, directory):
        self.directory = directory
        directory.mkdir()
        self.openssl('req', '-x509', *EC, '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem',
                     '-days', '2', '-subj', '/CN=oxl check CA',
                     '-addext', 'basicConstraints=critical,CA:TRUE',
                     '-addext', 'keyUsage=critical,keyCertSign,cRLSign')
        self.ca = directory / 'ca.pem'

    def openssl(self, *arguments):
        subprocess.run(['openssl', *arguments], cwd=self.directory, check=True,
                       capture_output=True)

    def leaf(self, name, names, extensions=('extendedKeyUsage=serverAuth',), key=EC,
             digest='sha256'):
        """A leaf for the subject alternative names; its certificate and key."""
        (self.directory / (name + '.ext')).write_text(
            '\n'.join(['basicConstraints=CA:FALSE', 'subjectAltName=' + names, *extensions]) +
            '\n')
        self.openssl('req', *key, '-nodes', '-keyout', name + '.key', '-out', name + '.csr',
                     '-subj', '/CN=' + name)
        self.openssl('x509', '-req', '-in', name + '.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key',
                     '-' + digest, '-days', '2', '-extfile', name + '.ext', '-out', name + '.pem')
        return self.directory / (name + '.pem'), self.directory / (name + '.key')

    def self_signed(self, name, names):
        self.openssl('req', '-x509', *EC, '-nodes', '-keyout', name + '.key', '-out',
                     name + '.pem', '-days', '2', '-subj', '/CN=' + name,
                     '-addext', 'subjectAltName=' + names)
        return self.directory / (name + '.pem'), self.directory / (name + '.key')


class CertificateCheckTest(unittest.TestCase):
    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.certificates = Certificates(self.world.root / 'certificates')

    def serve(self, certificate, **options):
        server = TestServer(cert=certificate[0], key=certificate[1], **options)
        self.addCleanup(server.close)
        return server

    def trust_directory(self, host):
        return self.world.default_data_directory() / host

    def trust_by(self, road, host):
        """The system store trusts the CA, or the host's folder holds it while
        the system store trusts nothing of these tests."""
        if road == 'system store':
            self.world.env['SSL_CERT_FILE'] = str(self.certificates.ca)
            return
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        folder = self.trust_directory(host) / 'CustomSSLCertificates'
        folder.mkdir(parents=True, exist_ok=True)
        (folder / 'ca.pem').write_bytes(self.certificates.ca.read_bytes())

    def login(self, url, env=None):
        return self.world.run('login', '-q', '--server=' + url, '--user=alice',
                              '--password=secret', env=env)

    def assert_login(self, result, code, row):
        self.assertEqual((result.code, result.err), (code, b'' if code == 0 else NOT_TRUSTED),
                         row)


class SecurityLevelTest(CertificateCheckTest):
    """A leaf that libssl's own check at Debian's level 2 refuses: curl's 60
    "CA signature digest algorithm too weak" and "EE certificate key too
    weak"; sound leaves of the same CA beside them."""

    def test_weak_signatures_and_keys_on_both_roads(self):
        names = 'IP:127.0.0.1'
        leaves = [
            ('sha1', self.certificates.leaf('sha1', names, digest='sha1'), 4),
            ('rsa1024', self.certificates.leaf('rsa1024', names, key=['-newkey', 'rsa:1024']), 4),
            ('sound', self.certificates.leaf('sound', names), 0),
            ('rsa2048', self.certificates.leaf('rsa2048', names, key=['-newkey', 'rsa:2048']), 0),
        ]
        for road in ROADS:
            self.trust_by(road, '127.0.0.1')
            for name, leaf, code in leaves:
                with self.subTest(road=road, leaf=name):
                    server = self.serve(leaf, security_level=0)
                    self.assert_login(self.login(server.url()), code, (road, name))

    def test_a_weak_leaf_the_operator_said_yes_to_still_logs_in(self):
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        server = self.serve(self.certificates.leaf('sha1', 'IP:127.0.0.1', digest='sha1'),
                            security_level=0)
        self.assert_login(self.login(server.url()), 4, 'before')
        run = self.world.terminal('login', '--server=' + server.url(), '--user=alice',
                                  '--password=secret')
        self.addCleanup(run.close)
        run.wait_for_error_text(CHOICES)
        run.type(b'y\n')
        self.assertEqual(run.finish().code, 0)
        self.assertTrue((self.trust_directory('127.0.0.1') / 'CustomSSLCertificate.crt').exists())
        self.assert_login(self.login(server.url()), 0, 'after')


class PurposeTest(CertificateCheckTest):
    """A leaf whose key usage or extended key usage does not allow a TLS
    server: curl's 60 "unsuitable certificate purpose"."""

    def test_only_leaves_for_a_tls_server(self):
        names = 'IP:127.0.0.1'
        leaves = [
            ('clientAuth', self.certificates.leaf('client', names, ['extendedKeyUsage=clientAuth']), 4),
            ('keyCertSign', self.certificates.leaf('signing', names, ['keyUsage=critical,keyCertSign']), 4),
            ('serverAuth', self.certificates.leaf('server', names), 0),
            ('no usage', self.certificates.leaf('any', names, []), 0),
        ]
        for road in ROADS:
            self.trust_by(road, '127.0.0.1')
            for name, leaf, code in leaves:
                with self.subTest(road=road, leaf=name):
                    self.assert_login(self.login(self.serve(leaf).url()), code, (road, name))


class HostNameTest(CertificateCheckTest):
    """Names through a proxy that tunnels every name to 127.0.0.1, so that
    names this machine cannot resolve reach the test server. A refused
    certificate shows in the server's log, which no request reaches: the
    trust dialogue's own handshake, which resolves the name itself, cannot
    reach a name only the proxy knows, and that run ends in its error."""

    def test_final_dots_and_wildcards(self):
        proxy = LoopbackProxy()
        self.addCleanup(proxy.close)
        partial = self.serve(self.certificates.leaf('partial', 'DNS:a*.example.test'))
        wildcard = self.serve(self.certificates.leaf('wildcard', 'DNS:*.example.test'))
        local = self.serve(self.certificates.leaf('local', 'DNS:localhost'))
        rows = [
            (partial, 'abc.example.test', 4),  # a wildcard for part of a label
            (wildcard, 'abc.example.test', 0),
            (wildcard, 'abc.example.test.', 0),
            (local, 'localhost.', 0),  # the absolute form of the name
            (local, 'LOCALHOST.', 0),
            (local, 'localhost', 0),
            (local, 'localhost..', 4),
        ]
        for road in ROADS:
            for server, host, code in rows:
                with self.subTest(road=road, host=host):
                    self.trust_by(road, host.lower())
                    before = len(server.log())
                    result = self.login(server.url(host), env={'https_proxy': proxy.url()})
                    reached = len(server.log()) > before
                    if code == 0:
                        self.assert_login(result, 0, (road, host))
                    else:
                        self.assertNotEqual(result.code, 0, (road, host))
                    self.assertEqual(reached, code == 0, (road, host))


def can_listen(address):
    try:
        with socket.socket(socket.AF_INET6 if ':' in address else socket.AF_INET) as probe:
            probe.bind((address, 0))
        return True
    except OSError:
        return False


class ConnectedAddressTest(CertificateCheckTest):
    """The address checked against the certificate, and the one trust is
    stored under, is the one libcurl connects to."""

    def test_ipv4_addresses_however_written(self):
        self.trust_by('system store', '')
        rows = [
            # typed, listened on, the address the certificate names, code
            ('127.0.0.010', '127.0.0.8', '127.0.0.8', 0),  # octal: 127.0.0.8
            ('127.0.0.010', '127.0.0.8', '127.0.0.10', 4),
            ('127.0.0.8', '127.0.0.8', '127.0.0.8', 0),
            ('127.0.0.8', '127.0.0.8', '127.0.0.10', 4),
            ('0177.0.0.1', '127.0.0.1', '127.0.0.1', 0),
            ('0177.0.0.1', '127.0.0.1', '177.0.0.1', 4),
            ('127.1', '127.0.0.1', '127.0.0.1', 0),
            ('2130706433', '127.0.0.1', '127.0.0.1', 0),
            ('0x7f.0.0.1', '127.0.0.1', '127.0.0.1', 0),
        ]
        for typed, address, named, code in rows:
            with self.subTest(typed=typed, certificate=named):
                if not can_listen(address):
                    self.skipTest('this machine cannot listen on ' + address)
                leaf = self.certificates.leaf('for-' + named, 'IP:' + named)
                server = self.serve(leaf, listen=address)
                self.assert_login(self.login(server.url(typed)), code, (typed, named))

    def test_the_dialogue_stores_trust_under_the_address(self):
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        if not can_listen('127.0.0.8'):
            self.skipTest('this machine cannot listen on 127.0.0.8')
        server = self.serve(self.certificates.self_signed('pinned', 'IP:127.0.0.8'),
                            listen='127.0.0.8')
        run = self.world.terminal('login', '--server=' + server.url('127.0.0.010'),
                                  '--user=alice', '--password=secret')
        self.addCleanup(run.close)
        run.wait_for_error_text(CHOICES)
        run.type(b'y\n')
        self.assertEqual(run.finish().code, 0)
        self.assertEqual([entry.name for entry in self.world.default_data_directory().iterdir()
                          if entry.is_dir()], ['127.0.0.8'])
        self.assert_login(self.login(server.url('127.0.0.8')), 0, 'typed plainly')

    def test_the_masthead_question_names_the_address(self):
        saved = oxl_runner.OXL
        oxl_runner.OXL = ROOTS_BINARY
        self.addCleanup(setattr, oxl_runner, 'OXL', saved)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        trust = CERT_DIR / 'trust'
        server = TestServer(cert=trust / 'signing.pem', key=trust / 'signing.key',
                            masthead=PKI_DIR / 'mastheads' / 'good-sha256.tkzp')
        self.addCleanup(server.close)
        run = self.world.terminal('login', '--server=' + server.url('127.1'), '--user=alice',
                                  '--password=secret')
        self.addCleanup(run.close)
        run.wait_for_error_text(CHOICES)
        run.type(b'y\n')
        result = run.finish()
        self.assertEqual(result.code, 0)
        self.assertIn(b'The security certificate used by 127.0.0.1 is not trusted.', result.err)
        self.assertIn(b'when connecting to 127.0.0.1?', result.err)
        self.assertTrue((self.trust_directory('127.0.0.1') / 'masthead.tkzp').exists())

    def test_ipv6_zones(self):
        """The zone of the loopback link, as the resolver and as a URL write
        it: the address alone is checked; the dialogue's own handshake
        reaches the server too."""
        if not can_listen('::1'):
            self.skipTest('this machine has no IPv6 loopback address')
        right = self.serve(self.certificates.leaf('right', 'IP:::1'), listen='::1')
        wrong = self.serve(self.certificates.leaf('wrong', 'IP:::2'), listen='::1')
        number = socket.if_nametoindex('lo')
        # A refused certificate leads to the dialogue's own handshake, whose
        # resolver takes a zone by name only on a link-local address: the
        # wrong certificate is met with the zone by number.
        rows = [('[::1%lo]', right, 0), ('[::1%25lo]', right, 0),
                ('[::1%%%d]' % number, right, 0), ('[::1%%25%d]' % number, right, 0),
                ('[::1%%%d]' % number, wrong, 4), ('[::1%%25%d]' % number, wrong, 4),
                ('[::1]', right, 0), ('[::1]', wrong, 4)]
        for road in ROADS:
            for typed, server, code in rows:
                self.trust_by(road, typed.replace(':', '_'))
                with self.subTest(road=road, typed=typed, code=code):
                    self.assert_login(self.login(server.url(typed)), code, (road, typed))

        # The dialogue's handshake resolves the host itself: the zone as a
        # URL writes it is the zone. (The resolver takes a zone by name
        # only on a link-local address, by number on any.)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        pinned = self.serve(self.certificates.self_signed('pinned', 'IP:::1'), listen='::1')
        typed = '[::1%%25%d]' % socket.if_nametoindex('lo')
        run = self.world.terminal('login', '--server=' + pinned.url(typed), '--user=alice',
                                  '--password=secret')
        self.addCleanup(run.close)
        run.wait_for_error_text(CHOICES)
        run.type(b'y\n')
        self.assertEqual(run.finish().code, 0)
        self.assert_login(self.login(pinned.url(typed)), 0, 'after yes')


if __name__ == '__main__':
    unittest.main()
