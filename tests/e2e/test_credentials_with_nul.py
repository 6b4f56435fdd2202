"""End-to-end tests of a user name or password holding a NUL: it is refused
before anything is sent, and nothing is stored, wherever it comes from (the
prompts on a pipe or a terminal, the session cache). The command line and
the environment cannot carry a NUL: the system takes their texts up to it.
(A NUL in an answer header, the server's "User" among them, is refused by
libcurl itself: "Nul byte in header".)"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_login_road import LoginRoadTest  # noqa: E402

USER_REFUSED = b'The user name must not contain a NUL character.\n'
PASSWORD_REFUSED = b'The password must not contain a NUL character.\n'


class CredentialWithNulTest(LoginRoadTest):
    def assertNothingSentOrStored(self, result, code, refusal):
        self.assertEqual(result.code, code, result.err)
        self.assertTrue(result.err.endswith(refusal), result.err)
        self.assertEqual(self.server.log(), [])
        self.assertFalse(self.cache().exists())

    def test_typed_at_the_prompts(self):
        # Each row: the options, the prompts still to answer with the lines
        # typed there, and the refusal.
        user, password = b'User    : ', b'Password: '
        rows = [
            ('user', [], [(user, b'alice\x00junk'), (password, b'secret')], USER_REFUSED),
            ('user with the password given', ['--password=secret'], [(user, b'alice\x00')],
             USER_REFUSED),
            ('password', ['--user=alice'], [(password, b'secret\x00junk')], PASSWORD_REFUSED),
            ('password of a NUL alone', ['--user=alice'], [(password, b'\x00')],
             PASSWORD_REFUSED),
        ]
        for case, options, answers, refusal in rows:
            with self.subTest(case=case, input='pipe'):
                result = self.world.run('login', '--server=' + self.server.url(), *options,
                                        stdin=b''.join(line + b'\n' for _, line in answers))
                self.assertNothingSentOrStored(result, 255, refusal)
            with self.subTest(case=case, input='terminal'):
                run = self.world.terminal('login', '--server=' + self.server.url(), *options)
                self.addCleanup(run.close)
                for prompt, line in answers:
                    run.wait_for_error_text(prompt)
                    run.type(line + b'\n')
                self.assertNothingSentOrStored(run.finish(), 255, refusal)

    def test_a_cached_user(self):
        self.write_cache('session-1', user='alice\x00junk')
        cached = self.cache().read_bytes()
        for method in ('GET', 'DELETE'):
            with self.subTest(method=method):
                result = self.world.run(method, 'computers')
                self.assertEqual((result.code, result.out, result.err), (255, b'', USER_REFUSED))
                self.assertEqual(self.server.log(), [])
                self.assertEqual(self.cache().read_bytes(), cached)
        self.assertEqual(json.loads(cached)['user'], 'alice\x00junk')


if __name__ == '__main__':
    unittest.main()
