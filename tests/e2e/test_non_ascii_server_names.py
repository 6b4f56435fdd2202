"""End-to-end tests of a server name with non-ASCII characters: it is reached
through its ASCII form, the same under every locale, while the text as typed
is what oxl shows and stores."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_login_road import LOGGED_IN, LoginRoadTest, header  # noqa: E402

FULLWIDTH_LOCALHOST = '\uff4c\uff4f\uff43\uff41\uff4c\uff48\uff4f\uff53\uff54'
LOCALES = ('C', 'en_US.UTF-8')
UNRESOLVED = b'Logon Failed: Failed to connect to server: HTTP Error 6: '


class NonASCIIServerNameTest(LoginRoadTest):
    def test_a_fullwidth_localhost_is_reached_and_kept_as_typed(self):
        typed = '%s:%d' % (FULLWIDTH_LOCALHOST, self.server.port)
        for locale in LOCALES:
            with self.subTest(LANG=locale):
                env = {'LANG': locale}
                result = self.world.run('login', '--server=' + typed, '--user=alice',
                                        '--password=secret', env=env)
                self.assertEqual((result.code, result.err), (0, b''))
                self.assertEqual(result.out, ('Server  : %s\nUser    : alice\n' % typed).encode()
                                 + LOGGED_IN)
                self.assertEqual(json.loads(self.cache().read_text(encoding='utf-8'))['host'],
                                 'https://' + typed)
                self.assertRun(self.world.run('GET', 'computers', env=env), 0,
                               b'resource /api/computers\n')
                login, request = self.server.log()[-2:]
                self.assertEqual((login['path'], request['path']), ('/api/login', '/api/computers'))
                for entry in (login, request):
                    self.assertEqual(header(entry, 'Host'), ['localhost:%d' % self.server.port])
                self.cache().unlink()

    def test_a_name_that_does_not_resolve_fails_as_an_ascii_one_does(self):
        for locale in LOCALES:
            for server in ('s\u00fcr\u00fcc\u00fc.invalid', 'nosuchhost.invalid'):
                with self.subTest(LANG=locale, server=server):
                    result = self.world.run('login', '-q', '--server=' + server, '--user=alice',
                                            '--password=secret', env={'LANG': locale})
                    self.assertEqual((result.code, result.out), (2, b''))
                    self.assertTrue(result.err.startswith(UNRESOLVED), result.err)
                    self.assertFalse(self.cache().exists())


if __name__ == '__main__':
    unittest.main()
