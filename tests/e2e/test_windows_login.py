"""End-to-end tests of oxl login --windowsauthentication: the session's
Kerberos credentials from the test realm's KDC (tests/kerberos/test-realm,
started by a CTest fixture), the test server accepting the token with
python3-gssapi, and the server's answer checked by the client."""
import base64
import json
import os
import pathlib
import pwd
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import (CERT_DIR, LoopbackProxy, TestServer, b64,  # noqa: E402
                                header, ip_certificate)
from oxl_runner import OXL, World  # noqa: E402

KDC_DIR = pathlib.Path(os.environ.get('OXL_TEST_KDC_DIR', ''))
LOGGED_IN = b'Successfully logged in to server!\n'
SESSION_FAILED = b'Logon Failed: Could not authenticate with your Windows session credentials\n'
CHOICES = b' [Y/N] (default: N): '
# The names the login tests give the test server, each run of oxl seeing
# them in a private mount namespace whose /etc/hosts is this text. The
# owner of evil.test also gave it a second address, which is fileserver's,
# and gave the server's address names that Kerberos reads as fileserver's
# principal. oxl.test is the realm's name as a host's.
HOSTS = ('127.0.0.1 localhost\n'
         '::1 localhost\n'
         '127.0.0.1 server.test evil.test oxl.test\n'
         '127.0.0.2 evil.test fileserver\n'
         '127.0.0.1 fileserver@OXL.TEST file\\server\n')


def kerberos_environment():
    return {'KRB5_CONFIG': str(KDC_DIR / 'krb5.conf'),
            'KRB5CCNAME': 'FILE:' + str(KDC_DIR / 'ccache')}


def write_principal_only_cache(path, name, realm):
    """A FILE credential cache (format 4) whose default principal is
    name@realm and which holds no ticket: enough for the login to read the
    user's principal."""
    def counted(data):
        return struct.pack('>I', len(data)) + data
    principal = struct.pack('>II', 1, 1) + counted(realm) + counted(name)
    path.write_bytes(struct.pack('>HH', 0x0504, 0) + principal)


class WindowsLoginTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue((KDC_DIR / 'ccache').exists(), 'the test realm is not running')
        self.world = self.new_world()
        # The test server accepts with the service's keytab; no replay cache
        # is kept between tests.
        for name, value in {**kerberos_environment(), 'KRB5_KTNAME': str(KDC_DIR / 'http.keytab'),
                            'KRB5RCACHETYPE': 'none'}.items():
            previous = os.environ.get(name)
            os.environ[name] = value
            self.addCleanup(self.restore, name, previous)

    def new_world(self):
        """A clean world whose system trust is the test root and whose
        Kerberos credentials are the realm's."""
        world = World()
        self.addCleanup(world.close)
        world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
        world.env.update(kerberos_environment())
        return world

    @staticmethod
    def restore(name, value):
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value

    def start_server(self, answers=None):
        server = TestServer(answers)
        self.addCleanup(server.close)
        return server

    def login(self, server, *options, env=None):
        return self.world.run('login', '--windowsauthentication', '--server=' + server.url(),
                              *options, env=env)

    def cache(self):
        return self.world.default_data_directory() / 'cli.config'

    def ticket_cache(self):
        """A copy of the realm's credential cache for one test's logins, so
        that klist shows the tickets they obtained. Other tests share the
        original, so the copy may hold their tickets already."""
        cache = self.world.root / 'ccache'
        shutil.copyfile(KDC_DIR / 'ccache', cache)
        return cache

    @staticmethod
    def services(cache):
        """The services the credential cache holds tickets for."""
        listing = subprocess.run(['klist', '-c', 'FILE:' + str(cache)], env=kerberos_environment(),
                                 stdout=subprocess.PIPE, check=True).stdout
        return sorted(line.split()[-1] for line in listing.splitlines() if b'@' in line
                      and not line.startswith((b'Ticket cache', b'Default principal')))

    def named_server(self, answers=None):
        """The test server with a certificate for server.test, evil.test,
        oxl.test and localhost, made here by the test root."""
        folder = self.world.root
        key, request, extensions, certificate = (folder / name for name in (
            'named.key', 'named.csr', 'named.ext', 'named.pem'))
        if not certificate.exists():
            self.make_certificate(key, request, extensions, certificate)
        server = TestServer(answers, cert=certificate, key=key)
        self.addCleanup(server.close)
        return server

    def self_signed(self, name):
        """A self-signed certificate for localhost with the common name
        name, which nothing trusts yet: its PEM file and key file."""
        key, certificate = self.world.root / (name + '.key'), self.world.root / (name + '.pem')
        subprocess.run(['openssl', 'req', '-x509', '-newkey', 'ec', '-pkeyopt',
                        'ec_paramgen_curve:P-256', '-nodes', '-keyout', str(key), '-out',
                        str(certificate), '-subj', '/CN=' + name, '-days', '30',
                        '-addext', 'subjectAltName=DNS:localhost'], check=True, capture_output=True)
        return certificate, key

    @staticmethod
    def make_certificate(key, request, extensions, certificate):
        extensions.write_text('basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n'
                              'extendedKeyUsage=serverAuth\n'
                              'subjectAltName=DNS:server.test,DNS:evil.test,DNS:oxl.test,'
                              'DNS:localhost\n')
        for command in (
                ['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes',
                 '-keyout', key, '-out', request, '-subj', '/CN=server.test'],
                ['x509', '-req', '-in', request, '-CA', CERT_DIR / 'ca.pem',
                 '-CAkey', CERT_DIR / 'ca.key', '-set_serial', '77', '-days', '30',
                 '-extfile', extensions, '-out', certificate]):
            subprocess.run(['openssl', *map(str, command)], check=True, capture_output=True)

    def private_mounts(self):
        """The command that runs a program in a private mount namespace: root's
        own, or, for another user, one in a user namespace of the user's own.
        Skips the test, saying why, where none can be made; a test whose rows
        log in by name asks first, so that it is skipped whole."""
        if os.geteuid() == 0:
            command = ['unshare', '-m']
        else:
            command = ['unshare', '--user', '--map-root-user', '-m']
        probe = subprocess.run([*command, 'true'], capture_output=True)
        if probe.returncode != 0:
            self.skipTest('no private mount namespace can be made here: %r' % probe.stderr)
        return command

    def login_by_name(self, url, *options, env=None):
        """oxl login --windowsauthentication with HOSTS as /etc/hosts."""
        hosts = self.world.root / 'hosts'
        hosts.write_text(HOSTS)
        return self.world.run('sh', '-c', 'mount --bind "$0" /etc/hosts && exec "$@"',
                              str(hosts), OXL, 'login', '--windowsauthentication',
                              '--server=' + url, *options, program=self.private_mounts(),
                              env=env)

    def test_logs_in_with_the_session_ticket_and_checks_the_answer(self):
        server = self.start_server()
        result = self.login(server)
        self.assertEqual((result.code, result.err), (0, b''), result.err)
        self.assertEqual(result.out, b'Server  : ' + server.url().encode() + b'\n'
                         b'User    : alice@OXL.TEST\n' + LOGGED_IN)

        first, second, accepted = server.log()
        self.assertEqual(header(first, 'PrincipalName'), ['get'])
        self.assertEqual(header(first, 'Authorization'), [])
        (authorization,) = header(second, 'Authorization')
        self.assertTrue(authorization.startswith('Kerberos '))
        self.assertEqual(header(second, 'PrincipalName'), [])
        self.assertEqual(accepted, {'kerberos_accepted': authorization[len('Kerberos '):],
                                    'initiator': 'alice@OXL.TEST'})

        cache = json.loads(self.cache().read_text())
        self.assertEqual((cache['host'], cache['user']), (server.url(), 'alice@OXL.TEST'))
        self.assertIsNotNone(cache['session'])

    def test_an_empty_credential_cache_is_no_domain_account(self):
        server = self.start_server()
        empty = self.world.root / 'no-ccache'
        result = self.login(server, '-q', env={'KRB5CCNAME': 'FILE:' + str(empty)})
        self.assertEqual(result.code, 255)
        user = pwd.getpwuid(os.geteuid()).pw_name
        self.assertEqual(result.err, b'Logon failed for ' + user.encode() +
                         b': The User has not a domain user account.\n')
        self.assertEqual(server.log(), [])

    def test_a_user_name_with_controls_is_shown_on_one_line(self):
        # The user database may give any name: here a private /etc/passwd
        # whose user (the one oxl runs as) holds ESC and U+202E.
        command = self.private_mounts()
        server = self.start_server()
        passwd = self.world.root / 'passwd'
        # oxl runs there as root: root itself, or the user mapped to root.
        passwd.write_bytes(b'ev\x1b[31mil\xe2\x80\xaeuser:x:0:0::/:/bin/sh\n')
        empty = self.world.root / 'no-ccache'
        result = self.world.run('sh', '-c', 'mount --bind "$0" /etc/passwd && exec "$@"',
                                str(passwd), OXL, 'login', '--windowsauthentication', '-q',
                                '--server=' + server.url(), program=command,
                                env={'KRB5CCNAME': 'FILE:' + str(empty)})
        self.assertEqual((result.code, result.out), (255, b''), result.err)
        self.assertEqual(result.err, b'Logon failed for ev\\x1b[31mil\\u202euser: The User has '
                                     b'not a domain user account.\n')
        self.assertEqual(server.log(), [])

    def test_refused_and_unproven_answers_fail_without_a_cache(self):
        forged = base64.b64encode(b'\x6f\x10not an AP-REP at all').decode()
        session = [['SessionToken', base64.b64encode(b'session-1').decode()]]
        cases = [
            # name, the second step's answer, the message after the user line
            ('refused', {'status': 401, 'body': ''}, SESSION_FAILED),
            ('no answer', {'status': 200, 'headers': session}, b'Logon Failed: \n'),
            ('forged answer', {'status': 200, 'headers': session + [
                ['WWW-Authenticate', 'Kerberos ' + forged]]}, SESSION_FAILED),
            # The blank after the scheme is trimmed with the value: no answer.
            ('empty answer', {'status': 200, 'headers': session + [
                ['WWW-Authenticate', 'Kerberos ']]}, b'Logon Failed: \n'),
        ]
        for name, answer, message in cases:
            with self.subTest(name):
                server = self.start_server({'GET /api/login Kerberos': answer})
                result = self.login(server, '-q')
                self.assertEqual((result.code, result.out, result.err),
                                 (2, b'User    : alice@OXL.TEST\n', message))
                self.assertFalse(self.cache().exists())
                self.assertEqual(len(server.log()), 2)

    def test_an_unusable_principal_name(self):
        server = self.start_server({'GET /api/login PrincipalName': {
            'status': 401, 'headers': [['PrincipalName', 'garbage']]}})
        result = self.login(server, '-q')
        self.assertEqual((result.code, result.out), (2, b'User    : alice@OXL.TEST\n'))
        self.assertEqual(result.err, b'Failed to get the principal name.\n'
                         b'Logon Failed: Failed to connect to server: Windows Error 0x57: '
                         b'The parameter is incorrect.\n')
        self.assertEqual(len(server.log()), 1)

    def test_a_principal_of_another_host_gets_no_ticket(self):
        cache = self.ticket_cache()
        before = self.services(cache)
        cases = [
            # name, the principal the server names, as the message shows it
            ('a service of the realm on another host', 'cifs/fileserver', b'cifs/fileserver'),
            ('the right service, another realm', 'HTTP/localhost@EVIL.TEST',
             b'HTTP/localhost@EVIL.TEST'),
            # Header values travel as Latin-1 here: '\xc2\x85' is the UTF-8
            # of the C1 control U+0085; '\x9b' alone is no UTF-8 (an 8-bit
            # CSI). C0 controls do not pass the client's header parser.
            ('control characters', 'cifs/file\xc2\x85server\x9b',
             b'cifs/file\\u0085server\\x9b'),
            # A TAB does pass: the principal is one line, so it is shown too.
            ('a TAB', 'cifs/file\tserver', b'cifs/file\\x09server'),
        ]
        for name, principal, shown in cases:
            with self.subTest(name):
                server = self.start_server({'GET /api/login PrincipalName': {
                    'status': 401, 'headers': [['PrincipalName', principal]]}})
                result = self.login(server, '-q', env={'KRB5CCNAME': 'FILE:' + str(cache)})
                self.assertEqual((result.code, result.out), (2, b'User    : alice@OXL.TEST\n'))
                self.assertEqual(result.err, b'Logon Failed: The server named the Kerberos principal "' +
                                 shown + b'", which is not a service of the server "127.0.0.1".\n')
                self.assertFalse(self.cache().exists())
                self.assertEqual(len(server.log()), 1)
        self.assertIn(b'krbtgt/OXL.TEST@OXL.TEST', before)
        self.assertEqual(self.services(cache), before)

    def test_a_principal_named_by_the_address_reached_logs_in(self):
        # HTTP/localhost is a name of 127.0.0.1, the address the login
        # reached, whichever name the URL gives the server.
        self.private_mounts()
        for host in ('server.test', 'evil.test'):
            with self.subTest(host):
                server = self.named_server()
                url = server.url(host)
                result = self.login_by_name(url)
                self.assertEqual((result.code, result.err), (0, b''), result.err)
                self.assertEqual(result.out, b'Server  : ' + url.encode() + b'\n'
                                 b'User    : alice@OXL.TEST\n' + LOGGED_IN)
                first, second, accepted = server.log()
                self.assertEqual(header(first, 'PrincipalName'), ['get'])
                self.assertEqual(accepted['initiator'], 'alice@OXL.TEST')

    def test_another_address_of_the_servers_name_gets_no_ticket(self):
        self.private_mounts()
        cache = self.ticket_cache()
        before = self.services(cache)
        elsewhere = self.named_server()  # names HTTP/localhost
        cases = [
            # name, the first step's answer, the principal as the message shows it
            # evil.test also resolves to fileserver's address, but the login
            # reached 127.0.0.1, which is not fileserver's.
            ('a host sharing another address of the name',
             {'status': 401, 'headers': [['PrincipalName', 'cifs/fileserver']]},
             b'cifs/fileserver'),
            # The principal came from the server a redirect led to, whose
            # address says nothing about the server the token would go to.
            ('a principal from where a redirect led',
             {'status': 302, 'headers': [['Location', elsewhere.url('localhost') + '/api/login']]},
             b'HTTP/localhost'),
        ]
        for name, answer, shown in cases:
            with self.subTest(name):
                server = self.named_server({'GET /api/login PrincipalName': answer})
                result = self.login_by_name(server.url('evil.test'), '-q',
                                            env={'KRB5CCNAME': 'FILE:' + str(cache)})
                self.assertEqual((result.code, result.out), (2, b'User    : alice@OXL.TEST\n'))
                self.assertEqual(result.err, b'Logon Failed: The server named the Kerberos principal "' +
                                 shown + b'", which is not a service of the server "evil.test".\n')
                self.assertFalse(self.cache().exists())
                self.assertEqual(len(server.log()), 1)
        self.assertEqual(self.services(cache), before)
        # The redirected first step carried its headers as the first did.
        redirected, = elsewhere.log()
        self.assertEqual(header(redirected, 'PrincipalName'), ['get'])

    def test_a_principal_kerberos_reads_otherwise_gets_no_ticket(self):
        # Each names a host of the address reached, or the server's own name,
        # as the check reads it; Kerberos reads another realm or an escaped
        # character.
        self.private_mounts()
        cache = self.ticket_cache()
        before = self.services(cache)
        for principal in ('cifs/fileserver@OXL.TEST', 'cifs/file\\server',
                          'HTTP/evil.test/x@EVIL.TEST'):
            with self.subTest(principal):
                server = self.named_server({'GET /api/login PrincipalName': {
                    'status': 401, 'headers': [['PrincipalName', principal]]}})
                result = self.login_by_name(server.url('evil.test'), '-q',
                                            env={'KRB5CCNAME': 'FILE:' + str(cache)})
                self.assertEqual((result.code, result.out), (2, b'User    : alice@OXL.TEST\n'))
                self.assertEqual(result.err, b'Logon Failed: The server named the Kerberos principal "' +
                                 principal.encode() +
                                 b'", which is not a service of the server "evil.test".\n')
                self.assertFalse(self.cache().exists())
                self.assertEqual(len(server.log()), 1)
        self.assertEqual(self.services(cache), before)

    def test_through_a_proxy_only_the_servers_name_counts(self):
        # The proxy listens on fileserver's address, which libcurl then names
        # as the one reached; the server behind it names fileserver's
        # principal.
        self.private_mounts()
        cache = self.ticket_cache()
        before = self.services(cache)
        proxy = LoopbackProxy('127.0.0.2')
        self.addCleanup(proxy.close)
        server = self.named_server({'GET /api/login PrincipalName': {
            'status': 401, 'headers': [['PrincipalName', 'cifs/fileserver']]}})
        for variable in ('https_proxy', 'HTTPS_PROXY', 'ALL_PROXY'):
            with self.subTest(variable):
                tunnels = len(proxy.requests())
                result = self.login_by_name(server.url('evil.test'), '-q', env={
                    'KRB5CCNAME': 'FILE:' + str(cache), variable: proxy.url()})
                self.assertEqual((result.code, result.out), (2, b'User    : alice@OXL.TEST\n'))
                self.assertEqual(result.err, b'Logon Failed: The server named the Kerberos principal '
                                 b'"cifs/fileserver", which is not a service of the server '
                                 b'"evil.test".\n')
                self.assertEqual(proxy.requests()[tunnels:],
                                 ['CONNECT evil.test:%d HTTP/1.1' % server.port])
                self.assertFalse(self.cache().exists())
        self.assertEqual(len(server.log()), 3)
        self.assertEqual(self.services(cache), before)

    def test_a_proxy_asking_for_negotiate_gets_the_users_ticket(self):
        # No credentials in the proxy's URL: the integrated methods, as
        # always, Negotiate with the user's ticket for HTTP/localhost.
        cache = self.ticket_cache()
        proxy = LoopbackProxy(options=['--negotiate'])
        self.addCleanup(proxy.close)
        server = self.start_server()
        result = self.world.run('login', '-q', '--server=' + server.url(), '--user=alice',
                                '--password=secret',
                                env={'KRB5CCNAME': 'FILE:' + str(cache),
                                     'https_proxy': proxy.url(host='localhost')})
        self.assertEqual(result.code, 0, result.err)
        self.assertTrue([line for head in proxy.heads() for line in head
                         if line.startswith('Proxy-Authorization: Negotiate ')], proxy.heads())

    def test_a_non_ascii_server_name_is_compared_in_its_ascii_form(self):
        # Through a proxy only the name counts: the server's principal
        # HTTP/localhost names fullwidth "localhost", the host reached.
        cache = self.ticket_cache()
        proxy = LoopbackProxy()
        self.addCleanup(proxy.close)
        server = self.start_server()
        typed = 'https://\uff4c\uff4f\uff43\uff41\uff4c\uff48\uff4f\uff53\uff54:%d' % server.port
        result = self.world.run('login', '--windowsauthentication', '-q', '--server=' + typed,
                                env={'KRB5CCNAME': 'FILE:' + str(cache),
                                     'https_proxy': proxy.url()})
        self.assertEqual((result.code, result.err), (0, b''), result.err)
        self.assertEqual(result.out, b'User    : alice@OXL.TEST\n' + LOGGED_IN)
        self.assertEqual(proxy.requests(), ['CONNECT localhost:%d HTTP/1.1' % server.port] * 2)
        self.assertEqual(json.loads(self.cache().read_text(encoding='utf-8'))['host'], typed)

    def kerberos_dialogue(self, url, env=None):
        """oxl login --windowsauthentication answering yes to the trust
        question."""
        return self.world.run('login', '--windowsauthentication', '--server=' + url,
                              stdin=b'y\n', env=env)

    @staticmethod
    def named_in_question(err):
        """The name the certificate question shows, once asked."""
        names = re.findall(rb'Name in the certificate from the Quillon Server: \n   (.*)\n', err)
        return names[0] if len(names) == 1 and err.count(CHOICES) == 1 else names

    def test_a_yes_on_the_second_step_goes_on_as_a_kerberos_login(self):
        # The second step meets a certificate the first did not. A yes
        # stores it and makes the step again with a fresh Kerberos token,
        # whose answer must complete the context: the real service logs
        # the user in, an impostor that takes any Basic login with an empty
        # password and answers any token with a session does not.
        forged = base64.b64encode(b'\x6f\x10not an AP-REP at all').decode()
        session = [['SessionToken', b64('session-impostor')]]
        impostor = {'GET /api/login Basic': {'status': 200, 'headers': session},
                    'GET /api/login Kerberos': {'status': 200, 'headers': session + [
                        ['WWW-Authenticate', 'Kerberos ' + forged]]}}
        cases = [
            # name, the certificate's common name, the later node's answers
            # (None: the proxy intercepts the second tunnel, and the others
            # reach the server), whether the login succeeds
            ('a man in the middle of the second tunnel', 'man-in-the-middle', None, True),
            ('a later node with its own certificate', 'node-b', {}, True),
            ('an impostor on the later tunnels', 'impostor', impostor, False),
        ]
        for name, common_name, answers, succeeds in cases:
            with self.subTest(name):
                self.world = self.new_world()
                server = self.start_server()
                cert, key = self.self_signed(common_name)
                later = None
                if answers is None:
                    options = ['--intercept-cert', str(cert), '--intercept-key', str(key),
                               '--intercept-only', '2']
                else:
                    later = TestServer(answers, cert=cert, key=key)
                    self.addCleanup(later.close)
                    options = ['--later-port', str(later.port)]
                proxy = LoopbackProxy(options=options)
                self.addCleanup(proxy.close)
                url = server.url('localhost')

                result = self.kerberos_dialogue(url, env={'https_proxy': proxy.url()})
                self.assertEqual(self.named_in_question(result.err), common_name.encode(),
                                 result.err)
                self.assertEqual(result.out, b'Server  : ' + url.encode() + b'\n'
                                 b'User    : alice@OXL.TEST\n' + (LOGGED_IN if succeeds else b''))
                self.assertEqual(result.code, 0 if succeeds else 2, result.err)
                self.assertTrue(result.err.endswith(CHOICES + (b'' if succeeds else SESSION_FAILED)),
                                result.err)
                self.assertEqual(proxy.requests(), ['CONNECT localhost:%d HTTP/1.1' % server.port] * 3)

                # The first step reached the server; the step made again
                # reached the server or the later node, with a token.
                first, *rest = server.log()
                self.assertEqual(header(first, 'PrincipalName'), ['get'])
                retried = rest if later is None else later.log()
                (authorization,) = header(retried[0], 'Authorization')
                self.assertTrue(authorization.startswith('Kerberos '), authorization)
                if later is not None:
                    self.assertEqual(rest, [])
                if succeeds:
                    self.assertEqual(retried[1]['kerberos_accepted'], authorization[len('Kerberos '):])
                    cache = json.loads(self.cache().read_text())
                    self.assertEqual((cache['host'], cache['user']), (url, 'alice@OXL.TEST'))
                    self.assertIsNotNone(cache['session'])
                else:
                    self.assertEqual(len(retried), 1)
                    self.assertFalse(self.cache().exists())
                logged = server.log() + (later.log() if later else [])
                self.assertEqual([value for entry in logged if 'headers' in entry
                                  for value in header(entry, 'Authorization')
                                  if not value.startswith('Kerberos ')], [])

    def test_a_yes_on_the_first_step_asks_for_the_principal_again(self):
        # The first step's question, as before: the principal asked again on
        # the trust just stored, then the second step with the token.
        cert, key = self.self_signed('node-a')
        server = TestServer(cert=cert, key=key)
        self.addCleanup(server.close)
        url = server.url('localhost')
        result = self.kerberos_dialogue(url)
        self.assertEqual(self.named_in_question(result.err), b'node-a', result.err)
        self.assertEqual((result.code, result.out), (0, b'Server  : ' + url.encode() + b'\n'
                                                     b'User    : alice@OXL.TEST\n' + LOGGED_IN))
        first, second, accepted = server.log()
        self.assertEqual((header(first, 'PrincipalName'), header(first, 'Authorization')), (['get'], []))
        (authorization,) = header(second, 'Authorization')
        self.assertEqual(accepted['kerberos_accepted'], authorization[len('Kerberos '):])
        self.assertTrue(self.cache().exists())

    def test_the_ticket_granting_service_is_no_servers_principal(self):
        # oxl.test is a host named as the realm: its name does not make the
        # realm's ticket-granting service the server's, while its own
        # service is taken.
        self.private_mounts()
        cache = self.ticket_cache()
        before = self.services(cache)
        for principal in ('krbtgt/OXL.TEST', 'KRBTGT/oxl.test'):
            with self.subTest(principal):
                server = self.named_server({'GET /api/login PrincipalName': {
                    'status': 401, 'headers': [['PrincipalName', principal]]}})
                result = self.login_by_name(server.url('oxl.test'), '-q',
                                            env={'KRB5CCNAME': 'FILE:' + str(cache)})
                self.assertEqual((result.code, result.out), (2, b'User    : alice@OXL.TEST\n'))
                self.assertEqual(result.err, b'Logon Failed: The server named the Kerberos principal "' +
                                 principal.encode() +
                                 b'", which is not a service of the server "oxl.test".\n')
                self.assertFalse(self.cache().exists())
                self.assertEqual(len(server.log()), 1)
        self.assertEqual(self.services(cache), before)

        server = self.named_server({'GET /api/login PrincipalName': {
            'status': 401, 'headers': [['PrincipalName', 'HTTP/oxl.test']]}})
        result = self.login_by_name(server.url('oxl.test'), '-q',
                                    env={'KRB5CCNAME': 'FILE:' + str(cache)})
        self.assertEqual((result.code, result.err), (0, b''), result.err)
        first, second, accepted = server.log()
        self.assertEqual(accepted['initiator'], 'alice@OXL.TEST')
        self.assertIn(b'HTTP/oxl.test@OXL.TEST', self.services(cache))

    def tls_proxy(self, issuer=True, options=()):
        """A TLS proxy on 127.0.0.3, its certificate for that address issued
        by the test root or self-signed."""
        cert, key = ip_certificate(self.world.root, 'proxy-%s' % issuer, '127.0.0.3', issuer)
        proxy = LoopbackProxy('127.0.0.3', ['--cert', str(cert), '--key', str(key), *options])
        self.addCleanup(proxy.close)
        return proxy

    def stored_certificates(self):
        return sorted(self.world.root.rglob('CustomSSLCertificate.crt'))

    def test_a_tls_proxy_a_redirect_leads_to_is_verified_as_the_proxy(self):
        # The first step is redirected to plain http, for which only
        # http_proxy names a proxy, a TLS one: libcurl speaks TLS to it,
        # and it is verified as the proxy, never as the server.
        plain = TestServer(tls=False)
        self.addCleanup(plain.close)
        target = plain.url('localhost') + '/api/login'
        server = self.start_server({'GET /api/login PrincipalName': {
            'status': 302, 'headers': [['Location', target]]}})
        self_signed = self.tls_proxy(issuer=False, options=['--forward'])
        for quiet in (['-q'], []):
            with self.subTest(quiet=quiet):
                result = self.world.run('login', '--windowsauthentication', *quiet,
                                        '--server=' + server.url('localhost'),
                                        env={'http_proxy': self_signed.url()})
                self.assertEqual(result.code, 2, result.err)
                self.assertTrue(result.out.endswith(b'User    : alice@OXL.TEST\n'), result.out)
                self.assertTrue(result.err.startswith(
                    b'Failed to get the principal name.\n'
                    b'Logon Failed: Failed to connect to server: '), result.err)
                self.assertIn(b'self-signed certificate', result.err)
                self.assertNotIn(b'Do you want', result.err)
        self.assertEqual((self_signed.requests(), plain.log()), ([], []))
        self.assertEqual(self.stored_certificates(), [])

        # The same proxy with a certificate from the test root carries the
        # first step; the second goes to the server straight.
        trusted = self.tls_proxy(options=['--forward'])
        result = self.world.run('login', '--windowsauthentication', '-q',
                                '--server=' + server.url('localhost'),
                                env={'http_proxy': trusted.url()})
        self.assertEqual((result.code, result.err), (0, b''), result.err)
        self.assertEqual(trusted.requests(), ['GET %s HTTP/1.1' % target])
        self.assertEqual(len(plain.log()), 1)
        self.assertEqual(self.stored_certificates(), [])

    def test_a_redirect_targets_refused_certificate_asks_nothing(self):
        # The first step is redirected to another host, whose certificate
        # (self-signed pinned.example) is refused. The named server's own
        # certificate (127.0.0.1, trusted by the test root) is no question:
        # nothing is asked, the login ends with that host's refusal, and
        # nothing is stored as the named server's trust.
        pinned = CERT_DIR / 'trust' / 'pinned.pem'
        elsewhere = TestServer(cert=pinned, key=CERT_DIR / 'trust' / 'pinned.key',
                               listen='127.0.0.2')
        self.addCleanup(elsewhere.close)
        # Through the proxy, which tunnels every name to 127.0.0.1.
        behind = TestServer(cert=pinned, key=CERT_DIR / 'trust' / 'pinned.key')
        self.addCleanup(behind.close)
        proxy = self.tls_proxy()
        cases = [
            ('straight', elsewhere.url('127.0.0.2'), b'127.0.0.2', None),
            ('through a TLS proxy', behind.url('pinned.example'), b'pinned.example',
             {'https_proxy': proxy.url()}),
        ]
        for name, target, host, env in cases:
            with self.subTest(name):
                self.world = World()
                self.addCleanup(self.world.close)
                self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
                self.world.env.update(kerberos_environment())
                server = self.start_server({'GET /api/login PrincipalName': {
                    'status': 302, 'headers': [['Location', target + '/api/login']]}})
                result = self.login(server, '-q', env=env)
                self.assertEqual(result.code, 4, result.err)
                self.assertEqual(self.stored_certificates(), [])

                run = self.world.terminal('login', '--windowsauthentication',
                                          '--server=' + server.url(), env=env)
                self.addCleanup(run.close)
                run.type(b'y\n')  # typed ahead: never read
                asked = run.finish()
                self.assertEqual(
                    (asked.code, asked.err),
                    (4, b'Logon Failed: SSL Error (60): Root server SSL certificate not valid '
                        b'for the host "' + host + b'".\n'))
                self.assertEqual(self.stored_certificates(), [])

    def test_the_user_line_shows_a_principals_controls_escaped(self):
        cases = [
            # the principal's name, the user line
            (b'bob', b'User    : bob@OXL.TEST\n'),
            (b'eve\x1b[2J\x1b]0;owned\x07',
             b'User    : eve\\x1b[2J\\x1b]0;owned\\x07@OXL.TEST\n'),
        ]
        for name, line in cases:
            with self.subTest(name):
                cache = self.world.root / 'principal-only-ccache'
                write_principal_only_cache(cache, name, b'OXL.TEST')
                server = self.start_server()
                result = self.login(server, '-q', env={'KRB5CCNAME': 'FILE:' + str(cache)})
                # Without a ticket the login fails after the user line.
                self.assertNotEqual(result.code, 0)
                self.assertEqual(result.out, line)
                self.assertNotIn(b'\x1b', result.err)

    def test_user_and_windows_authentication_exclude_each_other(self):
        server = self.start_server()
        result = self.login(server, '-q', '--user=x')
        self.assertEqual(result.code, 255)
        self.assertIn(b"Warning: You can't login with username and password if you selected "
                      b"the option --windowsAuhtentication", result.err)
        self.assertEqual(server.log(), [])


if __name__ == '__main__':
    unittest.main()
