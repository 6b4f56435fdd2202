"""End-to-end tests of how a login judges the server's certificate on each
road that checks a chain of its own (the system store of SSL_CERT_FILE, the
CustomSSLCertificates folder and, for a server signing certificate, the
masthead): at the TLS security level of the connection, for the purpose of
a TLS server, within the dates of every certificate, with host names as RFC
6125 reads them, and against the address libcurl connects to. The
certificates are made here with the openssl tool; curl 7.88 on the same
OpenSSL, given the same CA (or the stored leaf), answers as these tests
expect."""
import os
import pathlib
import shutil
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
CA_CONFIGURATION = """[ca]
default_ca = dated
[dated]
database = index.txt
new_certs_dir = .
serial = serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
"""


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
             digest='sha256', subject=None, dates=None, issuer=None):
        """A leaf for the subject alternative names (none for None), with the
        subject given (else the common name NAME), valid for two days or from
        the first to the second of the dates, issued by the CA or by the
        issuer's certificate and key; its certificate and key."""
        (self.directory / (name + '.ext')).write_text('\n'.join(
            ['basicConstraints=CA:FALSE', *(['subjectAltName=' + names] if names else []),
             *extensions]) + '\n')
        self.openssl('req', *key, '-nodes', '-keyout', name + '.key', '-out', name + '.csr',
                     '-subj', subject or '/CN=' + name)
        certificate, signing_key = issuer or (self.ca, self.directory / 'ca.key')
        if dates:
            # openssl ca places the validity anywhere, the past included.
            (self.directory / 'ca.cnf').write_text(CA_CONFIGURATION)
            (self.directory / 'index.txt').write_text('')
            self.openssl('ca', '-config', 'ca.cnf', '-batch', '-notext', '-rand_serial',
                         '-preserveDN', '-cert', str(certificate), '-keyfile', str(signing_key),
                         '-md', digest, '-extfile', name + '.ext', '-startdate', dates[0],
                         '-enddate', dates[1], '-in', name + '.csr', '-out', name + '.pem')
        else:
            self.openssl('x509', '-req', '-in', name + '.csr', '-CA', str(certificate),
                         '-CAkey', str(signing_key), '-' + digest, '-days', '2',
                         '-extfile', name + '.ext', '-out', name + '.pem')
        return self.directory / (name + '.pem'), self.directory / (name + '.key')

    def self_signed(self, name, names, extensions=()):
        self.openssl('req', '-x509', *EC, '-nodes', '-keyout', name + '.key', '-out',
                     name + '.pem', '-days', '2', '-subj', '/CN=' + name,
                     '-addext', 'subjectAltName=' + names,
                     *[argument for extension in extensions
                       for argument in ('-addext', extension)])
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
        partial = self.serve(self.certificates.leaf('partial', 'DNS:a*.example.test'))
        wildcard = self.serve(self.certificates.leaf('wildcard', 'DNS:*.example.test'))
        local = self.serve(self.certificates.leaf('local', 'DNS:localhost'))
        self.judge_names([
            (partial, 'abc.example.test', 4),  # a wildcard for part of a label
            (wildcard, 'abc.example.test', 0),
            (wildcard, 'abc.example.test.', 0),
            (local, 'localhost.', 0),  # the absolute form of the name
            (local, 'LOCALHOST.', 0),
            (local, 'localhost', 0),
            (local, 'localhost..', 4),
        ])

    def test_the_common_name_only_without_alternative_names(self):
        """A certificate whose only subject alternative name is an address
        does not stand for the name in its common name (curl's 60
        "subjectAltName does not match"); one without any does."""
        def served(name, names, common_name):
            return self.serve(self.certificates.leaf(name, names, subject='/CN=' + common_name))
        self.judge_names([
            (served('beside-address', 'IP:127.0.0.9', 'a.test'), 'a.test', 4),
            (served('wildcard-beside-address', 'IP:127.0.0.9', '*.a.test'), 'x.a.test', 4),
            (served('common-name-only', None, 'a.test'), 'a.test', 0),
            (served('common-name-only-wildcard', None, '*.a.test'), 'x.a.test', 0),
            (served('dns', 'DNS:a.test', 'b.test'), 'a.test', 0),
        ])

    def judge_names(self, rows):
        """Each row's server reached by its host name on each road: the exit
        code, and whether a request reached the server."""
        proxy = LoopbackProxy()
        self.addCleanup(proxy.close)
        for road in ROADS:
            for row, (server, host, code) in enumerate(rows):
                with self.subTest(road=road, host=host, row=row):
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


class StoredLeafTest(CertificateCheckTest):
    """The server's own leaf in the CustomSSLCertificates folder stands for
    the server within its dates, whatever its key usage, self-signed or
    issued by a CA found nowhere; curl given the stored certificate as its CA
    file answers the same."""

    def test_the_servers_own_leaf_in_the_folder(self):
        names = 'IP:127.0.0.1'
        self_signed = self.certificates.self_signed(
            'self-signed', names, ['basicConstraints=CA:FALSE',
                                   'keyUsage=critical,digitalSignature',
                                   'extendedKeyUsage=serverAuth'])
        issued = self.certificates.leaf('issued', names)
        expired = self.certificates.leaf('expired', names,
                                         dates=('20200101000000Z', '20201231000000Z'))
        other = self.certificates.self_signed('other', names)
        client = self.certificates.leaf('client', names, ['extendedKeyUsage=clientAuth'])
        rows = [
            # the leaf served, the certificate stored, the exit code
            ('self-signed', self_signed, self_signed, 0),
            ('issued', issued, issued, 0),
            ('expired', expired, expired, 4),
            ('another self-signed', self_signed, other, 4),
            ('client only', client, client, 4),  # still for a TLS server only
        ]
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')
        folder = self.trust_directory('127.0.0.1') / 'CustomSSLCertificates'
        for row, served, stored, code in rows:
            with self.subTest(row=row):
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir(parents=True)
                (folder / 'stored.pem').write_bytes(stored[0].read_bytes())
                self.assert_login(self.login(self.serve(served).url()), code, row)

        # The self-signed leaf as the system store's only certificate, as before.
        shutil.rmtree(folder)
        self.world.env['SSL_CERT_FILE'] = str(self_signed[0])
        self.assert_login(self.login(self.serve(self_signed).url()), 0, 'system store')


class MastheadRoadTest(CertificateCheckTest):
    """A server signing leaf of the test mastheads' action site, judged by
    the stored masthead and by one given with --masthead: the TLS server's
    chain must be within its dates (curl's 60 "certificate has expired",
    "certificate is not yet valid"), while a masthead signed by a site
    certificate past its dates still verifies."""

    def setUp(self):
        super().setUp()
        saved = oxl_runner.OXL
        oxl_runner.OXL = ROOTS_BINARY
        self.addCleanup(setattr, oxl_runner, 'OXL', saved)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'other-ca.pem')

    def signing_leaf(self, name, site='site-action-sha256', keys=PKI_DIR / 'keys', dates=None):
        return self.certificates.leaf(
            name, 'IP:127.0.0.1', ['keyUsage=critical,digitalSignature',
                                   'extendedKeyUsage=serverAuth'],
            subject='/O=Quillon Test/CN=ServerSigningCertificate 127.0.0.1', dates=dates,
            issuer=(PKI_DIR / (site + '.pem') if keys == PKI_DIR / 'keys'
                    else keys.parent / (site + '.pem'), keys / (site + '.key')))

    def login_by(self, road, masthead, server):
        masthead_file = PKI_DIR / 'mastheads' / (masthead + '.tkzp')
        trust = self.trust_directory('127.0.0.1')
        shutil.rmtree(trust, ignore_errors=True)
        if road == '--masthead':
            return self.world.run('login', '-q', '--server=' + server.url(), '--user=alice',
                                  '--password=secret', '--masthead=' + str(masthead_file))
        trust.mkdir(parents=True)
        (trust / 'masthead.tkzp').write_bytes(masthead_file.read_bytes())
        return self.login(server.url())

    def test_the_servers_certificate_within_its_dates(self):
        rows = [
            ('valid now', self.signing_leaf('now'), 0),
            ('January 2020', self.signing_leaf('past', dates=('20200101000000Z',
                                                               '20200131000000Z')), 4),
            ('from 2040', self.signing_leaf('future', dates=('20400101000000Z',
                                                             '20401231000000Z')), 4),
        ]
        for road in ('stored', '--masthead'):
            for row, leaf, code in rows:
                with self.subTest(road=road, row=row):
                    server = self.serve(leaf)
                    self.assert_login(self.login_by(road, 'good-sha256', server), code, row)
                    self.assertEqual(len(server.log()) > 0, code == 0, row)

    def test_a_masthead_is_not_offered_for_a_server_outside_its_dates(self):
        """The masthead does not vouch for a server whose certificate is
        outside its dates, so it is not offered: the certificate question
        follows, and a yes stores that certificate, not the masthead."""
        server = TestServer(cert=self.signing_leaf('past', dates=('20200101000000Z',
                                                                  '20200131000000Z'))[0],
                            key=self.certificates.directory / 'past.key',
                            masthead=PKI_DIR / 'mastheads' / 'good-sha256.tkzp')
        self.addCleanup(server.close)
        run = self.world.terminal('login', '--server=' + server.url(), '--user=alice',
                                  '--password=secret')
        self.addCleanup(run.close)
        run.wait_for_error_text(CHOICES)
        run.type(b'y\n')
        result = run.finish()
        self.assertEqual(result.code, 0, result.err)
        self.assertNotIn(b'signed by', result.err)
        self.assertIn(b'\n   ServerSigningCertificate 127.0.0.1\n', result.err)
        self.assertFalse((self.trust_directory('127.0.0.1') / 'masthead.tkzp').exists())
        self.assertTrue(
            (self.trust_directory('127.0.0.1') / 'CustomSSLCertificate.crt').exists())

    def test_a_masthead_whose_signer_has_expired(self):
        """The masthead verifies as before (it is taken and stored), but the
        site certificate that signed it is in the server's chain too."""
        server = self.serve(self.signing_leaf(
            'under-expired-site', site='site-expired', keys=PKI_DIR / 'mastheads' / 'keys'))
        for road in ('stored', '--masthead'):
            with self.subTest(road=road):
                self.assert_login(self.login_by(road, 'expired-signer', server), 4, road)
                self.assertEqual(
                    (self.trust_directory('127.0.0.1') / 'masthead.tkzp').read_bytes(),
                    (PKI_DIR / 'mastheads' / 'expired-signer.tkzp').read_bytes())
        self.assertEqual(server.log(), [])


if __name__ == '__main__':
    unittest.main()
