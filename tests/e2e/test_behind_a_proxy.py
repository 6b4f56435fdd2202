"""End-to-end tests of a login behind a proxy: the trust dialogue asks about
the certificate the login's own route met, a TLS proxy is verified as the
proxy, credentials written in the proxy's URL are used, and no empty
User-Agent line is sent. The proxies (tests/server/connect_proxy.py) listen
on loopback and stop with the test."""
import base64
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, LoopbackProxy, TestServer, ip_certificate  # noqa: E402
from oxl_runner import World  # noqa: E402

TRUST_CERTS = CERT_DIR / 'trust'
LOGGED_IN = b'Successfully logged in to server!\n'
NOT_TRUSTED = b"Logon Failed: The server's SSL certificate is not trusted.\n"
CHOICES = b' [Y/N] (default: N): '
UNREACHABLE = 'quillon-server.invalid'  # a name only the proxy reaches


def pem_body(data):
    return b''.join(line for line in data.splitlines() if not line.startswith(b'-----'))


def named_in_question(err):
    """The name the certificate question shows."""
    match = re.search(rb'Name in the certificate from the Quillon Server: \n   (.*)\n', err)
    return match.group(1) if match else None


class BehindAProxyTest(unittest.TestCase):
    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        # The system store trusts the test root, which issued the test
        # server's certificate (127.0.0.1, localhost), not the self-signed
        # trust test certificates.
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')

    def serve(self, name=None, options=()):
        if name is None:
            server = TestServer(options=options)
        else:
            server = TestServer(cert=TRUST_CERTS / (name + '.pem'),
                                key=TRUST_CERTS / (name + '.key'), options=options)
        self.addCleanup(server.close)
        return server

    def proxy(self, address='127.0.0.1', options=()):
        proxy = LoopbackProxy(address, options)
        self.addCleanup(proxy.close)
        return proxy

    def stored(self, host):
        return self.world.default_data_directory() / host / 'CustomSSLCertificate.crt'

    def login(self, url, env=None, quiet=True):
        return self.world.run('login', *(['-q'] if quiet else []), '--server=' + url,
                              '--user=alice', '--password=secret', env=env)

    def dialogue(self, url, answer, env=None):
        run = self.world.terminal('login', '--server=' + url, '--user=alice',
                                  '--password=secret', env=env)
        self.addCleanup(run.close)
        run.wait_for_error_text(CHOICES)
        run.type(answer + b'\n')
        return run.finish()

    def make_certificate(self, name, address, issuer=True):
        """A certificate for the IP address, issued by the test root or
        self-signed; its PEM file and key file."""
        return ip_certificate(self.world.root, name, address, issuer)


class TrustDialogueRouteTest(BehindAProxyTest):
    def test_a_name_only_the_proxy_reaches(self):
        server = self.serve('pinned')
        proxy = self.proxy()
        url = 'https://%s:%d' % (UNREACHABLE, server.port)
        env = {'https_proxy': proxy.url()}

        quiet = self.login(url, env)
        self.assertEqual((quiet.code, quiet.err), (4, NOT_TRUSTED))
        self.assertFalse(self.stored(UNREACHABLE).exists())

        asked = self.dialogue(url, b'y', env)
        self.assertEqual(named_in_question(asked.err), b'pinned.example', asked.err)
        self.assertEqual(asked.code, 0, asked.err)
        self.assertTrue(asked.out.endswith(LOGGED_IN))
        self.assertEqual(pem_body(self.stored(UNREACHABLE).read_bytes()),
                         pem_body((TRUST_CERTS / 'pinned.pem').read_bytes()))
        self.assertEqual(self.login(url, env).code, 0)
        self.assertEqual(set(proxy.requests()), {'CONNECT %s:%d HTTP/1.1' % (UNREACHABLE, server.port)})

        # Without the proxy the same question, and the same file on a yes.
        direct = 'https://127.0.0.1:%d' % server.port
        asked = self.dialogue(direct, b'y')
        self.assertEqual((named_in_question(asked.err), asked.code), (b'pinned.example', 0))
        self.assertEqual(self.stored('127.0.0.1').read_bytes(), self.stored(UNREACHABLE).read_bytes())

    def test_a_man_in_the_middle_is_what_is_shown(self):
        server = self.serve('pinned')
        proxy = self.proxy(options=['--intercept-cert', str(CERT_DIR / 'chain-other-host.pem'),
                                    '--intercept-key', str(CERT_DIR / 'chain-other-host.key')])
        url = 'https://%s:%d' % (UNREACHABLE, server.port)
        asked = self.dialogue(url, b'n', {'https_proxy': proxy.url()})
        self.assertEqual(named_in_question(asked.err), b'other.example', asked.err)
        self.assertEqual((asked.code, asked.err.endswith(CHOICES + NOT_TRUSTED)), (4, True))
        self.assertFalse(self.stored(UNREACHABLE).parent.exists())
        self.assertEqual(server.log(), [])

    def test_the_certificate_for_the_name_the_login_sends(self):
        # The server gives "renewed" to a client naming localhost, and
        # "new-key" (another key) to any other name: the question shows, and
        # a yes stores, the one the login meets.
        server = self.serve('new-key', options=[
            '--name-cert', 'localhost', str(TRUST_CERTS / 'renewed.pem'),
            str(TRUST_CERTS / 'pinned.key')])
        # The system's resolver here does not know the absolute name: the
        # proxy reaches it.
        proxy = self.proxy()
        for host, env in (('LOCALHOST', None), ('localhost.', {'https_proxy': proxy.url()}),
                          ('localhost', None)):
            with self.subTest(host):
                self.world = World()
                self.addCleanup(self.world.close)
                asked = self.dialogue('https://%s:%d' % (host, server.port), b'y', env)
                self.assertEqual(named_in_question(asked.err), b'renewed', asked.err)
                self.assertEqual(asked.code, 0, asked.err)


class TLSProxyTest(BehindAProxyTest):
    def tls_proxies(self):
        """Two TLS proxies on 127.0.0.3: one whose certificate the test root
        issued, and one with a self-signed certificate."""
        cert, key = self.make_certificate('proxy', '127.0.0.3')
        trusted = self.proxy('127.0.0.3', ['--cert', str(cert), '--key', str(key)])
        cert, key = self.make_certificate('self-signed', '127.0.0.3', issuer=False)
        self_signed = self.proxy('127.0.0.3', ['--cert', str(cert), '--key', str(key)])
        return trusted, self_signed

    def test_a_tls_proxy_is_verified_as_the_proxy(self):
        server = self.serve()
        trusted, self_signed = self.tls_proxies()
        url = 'https://127.0.0.1:%d' % server.port

        result = self.login(url, {'https_proxy': trusted.url()})
        self.assertEqual((result.code, result.err), (0, b''))
        self.assertEqual(trusted.requests(), ['CONNECT 127.0.0.1:%d HTTP/1.1' % server.port])

        for quiet in (True, False):
            result = self.login(url, {'https_proxy': self_signed.url()}, quiet=quiet)
            self.assertEqual(result.code, 2, result.err)
            self.assertTrue(result.err.startswith(b'Logon Failed: Failed to connect to server: '),
                            result.err)
            self.assertIn(b'self-signed certificate', result.err)
            self.assertNotIn(b'Do you want', result.err)
        self.assertEqual(self_signed.requests(), [])
        self.assertFalse(self.world.default_data_directory().joinpath('127.0.0.1').exists())

    def test_the_proxy_is_the_one_libcurl_speaks_tls_to_however_it_is_written(self):
        # Each https_proxy names the proxy at 127.0.0.3 (%d: its port) in a
        # way libcurl reads as a TLS proxy: bytes that are no UTF-8 (written
        # here as Python's stand-ins for them), one slash, capitals.
        spellings = [
            ('a Latin-1 password', 'https://pu:caf\udce9@127.0.0.3:%d'),
            ('a Latin-1 path byte', 'https://127.0.0.3:%d/\udce9'),
            ('one slash', 'https:/127.0.0.3:%d'),
            ('one slash in capitals', 'HTTPS:/127.0.0.3:%d'),
            ('capitals', 'HTTPS://127.0.0.3:%d'),
            ('as usual', 'https://127.0.0.3:%d'),
        ]
        server = self.serve()
        trusted, self_signed = self.tls_proxies()
        url = 'https://127.0.0.1:%d' % server.port
        for name, spelling in spellings:
            with self.subTest(name):
                for quiet in (True, False):
                    result = self.login(url, {'https_proxy': spelling % self_signed.port},
                                        quiet=quiet)
                    self.assertEqual(result.code, 2, result.err)
                    self.assertTrue(result.err.startswith(
                        b'Logon Failed: Failed to connect to server: '), result.err)
                    self.assertIn(b'self-signed certificate', result.err)
                    self.assertNotIn(b'Do you want', result.err)
                tunnels = len(trusted.requests())
                result = self.login(url, {'https_proxy': spelling % trusted.port})
                self.assertEqual((result.code, result.err), (0, b''))
                self.assertEqual(trusted.requests()[tunnels:],
                                 ['CONNECT 127.0.0.1:%d HTTP/1.1' % server.port])
        # Beside them: the server exempted by no_proxy, and a plain CONNECT
        # proxy.
        plain = self.proxy('127.0.0.3')
        for env in ({'https_proxy': self_signed.url(), 'no_proxy': '127.0.0.1'},
                    {'https_proxy': plain.url()}):
            result = self.login(url, env)
            self.assertEqual((result.code, result.err), (0, b''))
        self.assertEqual(plain.requests(), ['CONNECT 127.0.0.1:%d HTTP/1.1' % server.port])
        self.assertEqual(self_signed.requests(), [])
        self.assertFalse(self.world.default_data_directory().joinpath('127.0.0.1').exists())

    def test_the_servers_own_trust_through_a_tls_proxy(self):
        server = self.serve('pinned')
        cert, key = self.make_certificate('proxy', '127.0.0.3')
        proxy = self.proxy('127.0.0.3', ['--cert', str(cert), '--key', str(key)])
        url = 'https://127.0.0.1:%d' % server.port
        env = {'https_proxy': proxy.url()}
        result = self.login(url, env)
        self.assertEqual(result.err, NOT_TRUSTED, result.err)
        asked = self.dialogue(url, b'y', env)
        self.assertEqual((named_in_question(asked.err), asked.code), (b'pinned.example', 0))
        self.assertEqual(self.login(url, env).code, 0)


class ProxyCredentialsTest(BehindAProxyTest):
    def test_basic_credentials_in_the_proxy_url(self):
        server = self.serve()
        proxy = self.proxy(options=['--basic', 'pu:pp'])
        url = 'https://127.0.0.1:%d' % server.port
        basic = 'Proxy-Authorization: Basic ' + base64.b64encode(b'pu:pp').decode()

        result = self.login(url, {'https_proxy': proxy.url('pu:pp')})
        self.assertEqual((result.code, result.err), (0, b''))
        self.assertIn(basic, proxy.heads()[-1])

        # Without them no secret goes, and the proxy refuses.
        before = len(proxy.heads())
        result = self.login(url, {'https_proxy': proxy.url()})
        self.assertEqual(result.code, 2, result.err)
        self.assertIn(b'407', result.err)
        for head in proxy.heads()[before:]:
            self.assertFalse([line for line in head if line.lower().startswith(
                'proxy-authorization: basic')], head)

    def test_no_empty_user_agent_line(self):
        server = self.serve()
        proxy = self.proxy()
        result = self.login('https://127.0.0.1:%d' % server.port, {'https_proxy': proxy.url()})
        self.assertEqual(result.code, 0, result.err)
        heads = proxy.heads()
        self.assertTrue(heads)
        for head in heads:
            self.assertTrue(head[0].startswith('CONNECT '), head)
            self.assertFalse([line for line in head if line.lower().startswith('user-agent')], head)
        self.assertFalse([entry for entry in server.log() if any(
            name.lower() == 'user-agent' for name, _ in entry['headers'])])


if __name__ == '__main__':
    unittest.main()
