"""End-to-end tests of logins under the system's OpenSSL configuration (the
system_default section of the file OPENSSL_CONF names, where a
distribution's crypto policy is written): options it sets on every TLS
context still let the program tell a TLS proxy's connection from the
server's, straight and through a TLS proxy, so a self-signed proxy is still
refused as the proxy; and the lowest protocol version it sets is never
lowered, for the server and for the proxy alike. Only oxl's runs read the
configuration; the test server and the proxies keep the system's."""
import os
import pathlib
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, LoopbackProxy, TestServer, ip_certificate  # noqa: E402
from oxl_runner import World  # noqa: E402

CONNECT_FAILED = b'Logon Failed: Failed to connect to server: '


class SystemTLSConfigurationTest(unittest.TestCase):
    def world(self, *lines):
        """A clean world whose runs read an OpenSSL configuration with the
        lines in its system_default section (none: an empty section)."""
        world = World()
        self.addCleanup(world.close)
        # The system store trusts the test root, which issued the test
        # server's certificate and the trusted proxy's.
        world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
        configuration = world.root / 'openssl.cnf'
        configuration.write_text(
            'openssl_conf = openssl_init\n\n'
            '[openssl_init]\nssl_conf = ssl_configuration\n\n'
            '[ssl_configuration]\nsystem_default = system_default\n\n'
            '[system_default]\n' + ''.join(line + '\n' for line in lines), encoding='utf-8')
        world.env['OPENSSL_CONF'] = str(configuration)
        return world

    def serve(self, options=()):
        server = TestServer(options=options)
        self.addCleanup(server.close)
        return server

    def tls_proxy(self, name, issuer=True, options=()):
        """A TLS proxy on 127.0.0.3 whose certificate the test root issued,
        or a self-signed one."""
        folder = pathlib.Path(tempfile.mkdtemp(prefix='oxl-proxy-cert-'))
        self.addCleanup(shutil.rmtree, folder, True)
        cert, key = ip_certificate(folder, name, '127.0.0.3', issuer)
        proxy = LoopbackProxy('127.0.0.3', ['--cert', str(cert), '--key', str(key), *options])
        self.addCleanup(proxy.close)
        return proxy

    @staticmethod
    def login(world, server, proxy=None, quiet=True):
        return world.run('login', *(['-q'] if quiet else []), '--server=' + server.url(),
                         '--user=alice', '--password=secret',
                         env={'https_proxy': proxy.url()} if proxy else None)

    def test_options_it_sets_leave_the_server_and_the_proxy_told_apart(self):
        server = self.serve()
        trusted = self.tls_proxy('proxy')
        self_signed = self.tls_proxy('self-signed', issuer=False)
        configurations = [
            (),  # the section empty: as before
            ('Options = Bugs',),  # among them, no empty fragments
            ('Options = -EmptyFragments',),
            ('Options = Bugs', 'MinProtocol = TLSv1.2'),
            ('MaxProtocol = TLSv1.2',),  # libcurl writes the highest itself
            ('MinProtocol = TLSv1.3',),  # both speak TLS 1.3
        ]
        for lines in configurations:
            with self.subTest(lines):
                world = self.world(*lines)
                logged = len(server.log())
                result = self.login(world, server)
                self.assertEqual((result.code, result.err), (0, b''))
                self.assertGreater(len(server.log()), logged)

                tunnels = len(trusted.requests())
                result = self.login(world, server, trusted)
                self.assertEqual((result.code, result.err), (0, b''))
                self.assertEqual(trusted.requests()[tunnels:],
                                 ['CONNECT 127.0.0.1:%d HTTP/1.1' % server.port])

                # The self-signed proxy meets the proxy's check, never the
                # server's trust and its question.
                for quiet in (True, False):
                    result = self.login(world, server, self_signed, quiet)
                    self.assertEqual(result.code, 2, result.err)
                    self.assertTrue(result.err.startswith(CONNECT_FAILED), result.err)
                    self.assertIn(b'self-signed certificate', result.err)
                    self.assertNotIn(b'Do you want', result.err)
                self.assertFalse(world.default_data_directory().joinpath('127.0.0.1').exists())
        self.assertEqual(self_signed.requests(), [])

    def test_the_lowest_version_it_sets_is_never_lowered(self):
        server = self.serve()
        tls12_server = self.serve(['--tls12-only'])
        tls12_proxy = self.tls_proxy('proxy', options=['--tls12-only'])
        cases = [
            # lines, server, proxy, transfer code (0: logged in)
            ((), tls12_server, None, 0),
            ((), server, tls12_proxy, 0),
            (('MinProtocol = TLSv1',), tls12_server, None, 0),  # raised to 1.2
            (('MinProtocol = TLSv1.2',), tls12_server, None, 0),
            (('MinProtocol = TLSv1.2',), server, tls12_proxy, 0),
            (('MinProtocol = TLSv1.3',), server, None, 0),
            # Refused as curl refuses them: no TLS 1.3 on the other side.
            (('MinProtocol = TLSv1.3',), tls12_server, None, 35),
            (('MinProtocol = TLSv1.3',), server, tls12_proxy, 35),
        ]
        for lines, target, proxy, code in cases:
            with self.subTest(lines=lines, tls12_server=target is tls12_server,
                              proxy=proxy is not None):
                world = self.world(*lines)
                tunnels = len(tls12_proxy.requests())
                result = self.login(world, target, proxy)
                if code == 0:
                    self.assertEqual((result.code, result.err), (0, b''))
                else:
                    self.assertEqual(result.code, 2, result.err)
                    self.assertTrue(result.err.startswith(CONNECT_FAILED), result.err)
                    self.assertIn(b'HTTP Error %d: ' % code, result.err)
                self.assertEqual(len(tls12_proxy.requests()) - tunnels,
                                 1 if proxy is not None and code == 0 else 0)


if __name__ == '__main__':
    unittest.main()
