"""End-to-end tests of oxl under the user's locale: its texts, and the names
and server texts they quote, written in the locale's character set with
nothing a terminal could take for a control; what the user types or gives
read in it; response bodies the server's bytes in every locale; paths that
are not UTF-8 refused by name."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import b64, header  # noqa: E402
from test_login_road import LOGGED_IN, LoginRoadTest  # noqa: E402
from test_response_bodies import ResponseBodyTest, answer  # noqa: E402

# Each locale the tests need, with Python's codec of its character set.
LOCALES = {
    'en_US.UTF-8': 'utf-8',
    'C': 'utf-8',  # no locale chosen: the platform's UTF-8
    'de_DE.ISO-8859-1': 'latin-1',
    'ja_JP.EUC-JP': 'euc_jp',
    'zh_CN.GB18030': 'gb18030',
}
EIGHT_BIT = ('de_DE.ISO-8859-1', 'ja_JP.EUC-JP', 'zh_CN.GB18030')

# A server's text: letters of Latin-1 whose UTF-8 holds a CSI (U+00DB, C3 9B)
# and an OSC (U+00DD, C3 9D) byte, Japanese, a C1 CSI, ESC, an emoji, and a
# backslash an escape must not lose.
SERVER_TEXT = ('M\u00fcller \u00db7mREVERSED\u00db0m \u00dd \u65e5\u672c '
               '\u009b31m \x1b[2J \U0001F600 \\end')
# What every locale shows of it once the escapes are read back.
SHOWN = ('M\u00fcller \u00db7mREVERSED\u00db0m \u00dd \u65e5\u672c '
         '\\u009b31m \\x1b[2J \U0001F600 \\end')


def installed_locales():
    listed = subprocess.run(['locale', '-a'], capture_output=True, text=True).stdout.split()
    return {name.lower() for name in listed}


def normalized(locale):
    """The name `locale -a` lists a locale by: its character set's name in
    lower case without punctuation."""
    language, _, charset = locale.partition('.')
    if not charset:
        return language.lower()
    return (language + '.' + re.sub('[^0-9a-z]', '', charset.lower())).lower()


def unescaped(text):
    """The text with the program's \\u and \\U escapes read back."""
    return re.sub(r'\\u([0-9a-f]{4})|\\U([0-9a-f]{8})',
                  lambda m: chr(int(m.group(1) or m.group(2), 16)), text)


class LocaleCases:
    """Rows per locale, each skipped, saying why, where its locale is missing."""

    def each_locale(self, row, names=tuple(LOCALES)):
        """row(locale, codec) for each locale, as a subtest of its own."""
        available = installed_locales()
        for locale in names:
            with self.subTest(locale=locale):
                if normalized(locale) not in available:
                    reason = ('the locale %s is not installed (scripts/install-deps generates it)'
                              % locale)
                    print('skipped: ' + reason, file=sys.stderr)
                    self.skipTest(reason)
                row(locale, LOCALES[locale])

    def assertShownSafely(self, shown, codec, expected):
        """The bytes decode strictly in the locale's set, hold no control a
        terminal would obey, and say the expected text, each character as
        itself or as its escape."""
        text = shown.decode(codec)  # a byte that joined its neighbour fails here
        self.assertFalse([c for c in text if c == '\x1b' or '\x80' <= c <= '\x9f'], text)
        if codec == 'latin-1':
            self.assertFalse([b for b in shown if 0x80 <= b <= 0x9f], shown)
        self.assertEqual(unescaped(text), unescaped(expected))


class ServerTextTest(LoginRoadTest, LocaleCases):
    def test_a_server_text_is_written_in_the_locale_charset_with_no_control(self):
        server = self.start_server({'GET /api/login': {
            'status': 500, 'body': SERVER_TEXT, 'headers': []}})

        def row(locale, codec):
            result = self.world.run('login', '-q', '--server=' + server.url(), '--user=alice',
                                    '--password=secret', env={'LANG': locale})
            self.assertEqual((result.code, result.out), (2, b''))
            prefix = b'Logon Failed: Server error: '
            self.assertTrue(result.err.startswith(prefix) and result.err.endswith(b'\n'),
                            result.err)
            shown = result.err[len(prefix):-1]
            self.assertShownSafely(shown, codec, SHOWN)
            if codec == 'utf-8':
                self.assertEqual(shown, SHOWN.encode())  # as before
            if codec == 'latin-1':
                self.assertEqual(shown, b'M\xfcller \xdb7mREVERSED\xdb0m \xdd \\u65e5\\u672c '
                                        b'\\u009b31m \\x1b[2J \\U0001f600 \\end')
        self.each_locale(row)

    def test_typed_and_given_credentials_reach_the_server_as_typed(self):
        typed = {
            'de_DE.ISO-8859-1': ('M\u00fcller', 'p\u00e9'),
            'ja_JP.EUC-JP': ('\u65e5\u672c', '\u30d1\u30b9'),
            'zh_CN.GB18030': ('M\u00fcller', '\u5bc6\u7801\u00e9'),
        }
        # A server that lets any credentials in, so that what it got shows.
        server = self.start_server({'GET /api/login': {
            'status': 200, 'body': '', 'headers': [['SessionToken', b64('session-1')]]}})

        def row(locale, codec):
            user, password = typed[locale]
            env = {'LANG': locale}
            # The user as an argument, the password typed at the prompt.
            result = self.world.run('login', '--server=' + server.url(),
                                    b'--user=' + user.encode(codec),
                                    stdin=password.encode(codec) + b'\n', env=env)
            self.assertRun(result, 0, ('Server  : %s\nUser    : %s\n' % (
                server.url(), user)).encode(codec) + LOGGED_IN, b'Password: \n')
            self.cache().unlink()
            # The same values in OXL_USER and OXL_PASSWORD.
            result = self.world.run('login', '-q', '--server=' + server.url(),
                                    env={**env, 'OXL_USER': user.encode(codec),
                                         'OXL_PASSWORD': password.encode(codec)})
            self.assertRun(result, 0, LOGGED_IN)
            self.cache().unlink()
            logins = [entry for entry in server.log() if entry['path'] == '/api/login']
            for entry in logins[-2:]:
                self.assertEqual(header(entry, 'Authorization'),
                                 ['Basic ' + b64(user + ':' + password)])
        self.each_locale(row, EIGHT_BIT)

    def test_a_variable_set_but_not_text_of_the_locale_is_refused_by_name(self):
        def row(locale, codec):
            charset = {'utf-8': 'UTF-8', 'euc_jp': 'EUC-JP'}[codec]
            for name in ('OXL_USER', 'OXL_PASSWORD', 'OXL_SERVER'):
                with self.subTest(variable=name):
                    env = {'LANG': locale, 'OXL_USER': 'alice', 'OXL_PASSWORD': 'secret',
                           name: b'M\xfcller'}
                    result = self.world.run('login', '-q', '--server=' + self.server.url(),
                                            env=env)
                    self.assertRun(result, 255, err=(
                        "The value of %s is not text in the locale's character set (%s).\n"
                        % (name, charset)).encode())
            self.assertEqual(self.requests(), [])
            self.assertFalse(self.cache().exists())
        self.each_locale(row, ('en_US.UTF-8', 'ja_JP.EUC-JP'))


class LocalePathTest(LoginRoadTest, LocaleCases):
    def test_a_path_that_is_not_utf8_is_refused_by_name_before_any_request(self):
        latin1_folder = bytes(self.world.root) + b'/M\xfcller'
        os.mkdir(latin1_folder, 0o700)
        login = ('login', '-q', '--server=' + self.server.url(), '--user=alice',
                 '--password=secret')
        self.write_cache('session-1')
        cache = self.cache().read_bytes()
        cases = [
            ({'OXL_DATADIR': latin1_folder}, login, 'OXL_DATADIR'),
            ({'OXL_DATADIR': latin1_folder}, ('GET', 'computers'), 'OXL_DATADIR'),
            ({'HOME': latin1_folder}, login, 'HOME'),
            ({'XDG_DATA_HOME': latin1_folder}, login, 'XDG_DATA_HOME'),
            ({'XDG_CONFIG_HOME': latin1_folder}, ('GET', 'computers'), 'XDG_CONFIG_HOME'),
            ({}, ('GET', 'computers', b'--outFile=' + latin1_folder + b'/out'), '--outFile'),
            ({}, login + (b'--masthead=' + latin1_folder + b'/m.tkzp',), '--masthead'),
        ]

        def row(locale, _):
            for env, arguments, named in cases:
                with self.subTest(named=named, command=arguments[0]):
                    result = self.world.run(*arguments, env={'LANG': locale, **env})
                    self.assertRun(result, 255, err=(
                        'The path in %s is not UTF-8: it cannot be used.\n' % named).encode())
                    self.assertEqual(self.server.log(), [])
                    self.assertEqual(os.listdir(latin1_folder), [])
                    self.assertEqual(os.listdir(self.data()), ['cli.config'])
                    self.assertEqual(self.cache().read_bytes(), cache)
                    self.assertFalse((self.world.home / 'config').exists())
        self.each_locale(row, ('en_US.UTF-8', 'de_DE.ISO-8859-1'))


class LocaleBodyTest(ResponseBodyTest, LocaleCases):
    def test_a_body_is_the_servers_bytes_in_every_locale(self):
        body = bytes(range(256)) + SERVER_TEXT.encode()
        server = self.serve(lambda head: answer(200, body))
        target = self.world.root / 'out.bin'

        def row(locale, _):
            self.world.env['LANG'] = locale
            self.assertEqual(self.run_oxl('GET', 'x'), (0, body + b'\n', b''))
            self.assertEqual(self.run_oxl('GET', 'x', '--outFile', str(target)), (0, b'\n', b''))
            self.assertEqual(target.read_bytes(), body)
            target.unlink()
        self.each_locale(row)
        self.assertTrue(server.heads)

    def test_a_request_error_text_is_written_in_the_locale_charset(self):
        self.serve(lambda head: answer(500, SERVER_TEXT.encode()))

        def row(locale, codec):
            self.world.env['LANG'] = locale
            code, out, err = self.run_oxl('GET', 'x')
            prefix = b'API Request Failed: '
            self.assertEqual((code, out), (1, b''))
            self.assertTrue(err.startswith(prefix) and err.endswith(b'\n'), err)
            self.assertShownSafely(err[len(prefix):-1], codec, SHOWN)
        self.each_locale(row)


if __name__ == '__main__':
    unittest.main()
