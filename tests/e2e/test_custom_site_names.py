"""End-to-end tests of a custom site's name in the deployment character set:
whatever the set, the name reaches the server as one path segment that holds
the name's bytes in that set, followed by the rest of the resource as typed;
what the user typed in ASCII keeps its meaning, and a name whose bytes do
not read back as the name is refused."""
import os
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_login_road import LoginRoadTest  # noqa: E402

# The agent setting that names the deployment character set.
CHARSET_SETTING = ('[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\Settings\\Client\\'
                   '_VOQClient_KtdEncoding_IANAName]\n"value"="%s"\n')
WARNING = (b'Warning: KTD encoding will be used for the resource URL because it contains '
           b'non-ASCII characters\n')


class CustomSiteNameTest(LoginRoadTest):
    def setUp(self):
        super().setUp()
        self.write_cache('session-1')

    def send(self, charset, method, resource, warning=WARNING):
        """Runs the request under the deployment set; the request line's
        target as the server received it, in bytes."""
        self.world.machine_hive(CHARSET_SETTING % charset)
        before = len(self.server.log())
        result = self.world.run(method, resource)
        self.assertEqual((result.code, result.err), (0, warning), result.out)
        log = self.server.log()
        self.assertEqual(len(log), before + 1)
        self.assertEqual(log[-1]['method'], method)
        query = log[-1]['raw_query']
        return (log[-1]['path'] + ('?' + query if query else '')).encode('latin-1')

    def test_the_name_is_one_segment_of_its_bytes_in_every_set(self):
        # The sets whose converted names hold a NUL, '#', '?' or '/'.
        rows = [
            ('UTF-16BE', 'DELETE', '\u00e9', '/computers/5', b'\x00\xe9'),
            ('UTF-16LE', 'GET', '\u00e9', '/computers', b'\xe9\x00'),
            ('HZ-GB-2312', 'DELETE', '\u79d1', '/computers/5', b'~{?F'),
            ('UTF-7', 'GET', '\u03f0', '/computers', b'+A/A-'),
            ('ISO-2022-JP', 'GET', '\u65e5', '/computers', b'\x1b$BF|\x1b(B'),
        ]
        for charset, method, name, rest, converted in rows:
            with self.subTest(charset=charset):
                target = self.send(charset, method, '/api/custom/' + name + rest)
                decoded = [urllib.parse.unquote_to_bytes(segment)
                           for segment in target.split(b'/')]
                self.assertEqual(decoded, [b'', b'api', b'custom', converted,
                                           *rest.encode().split(b'/')[1:]], target)

    def test_the_usual_sets_keep_their_request_line(self):
        # The converted bytes, of which libcurl escapes those of 0x80 and above.
        rows = [
            ('Shift_JIS', '\u65e5\u672c', b'%93%fa%96{'),
            ('GB18030', '\u00c0\u4e2d', b'%810%868%d6%d0'),
            ('windows-1252', 'Caf\u00e9', b'Caf%e9'),
        ]
        for charset, name, converted in rows:
            with self.subTest(charset=charset):
                self.assertEqual(self.send(charset, 'GET', '/api/custom/%s/computers' % name),
                                 b'/api/custom/' + converted + b'/computers')

    def test_what_was_typed_in_ascii_keeps_its_meaning(self):
        # A typed '?' or '#' ends the name and the path, and the query or
        # fragment is dropped; where the set keeps the bytes of ASCII, a typed
        # escape passes as typed, as it does without a custom site.
        rows = [
            ('UTF-8', '/api/custom/mysite?q=\u00e9', b'/api/custom/mysite'),
            ('UTF-8', '/api/custom/\u00e9?x=1', b'/api/custom/%c3%a9'),
            ('UTF-8', '/api/custom/\u00e9#top', b'/api/custom/%c3%a9'),
            ('UTF-8', '/api/custom/my%20site/\u00e9', b'/api/custom/my%20site/%c3%a9'),
            ('windows-1252', '/api/custom/Caf\u00e9 50%25/computers',
             b'/api/custom/Caf%e9%2050%25/computers'),
            ('Shift_JIS', '/api/custom/\u65e5%20\u672c?q=1', b'/api/custom/%93%fa%20%96{'),
            # A set that gives ASCII other bytes: the name's bytes escaped as
            # before, the query still dropped.
            ('UTF-16LE', '/api/custom/\u00e9?x=1', b'/api/custom/%e9%00'),
            ('UTF-16BE', '/api/custom/a%\u00e9#x', b'/api/custom/%00a%00%25%00%e9'),
        ]
        for charset, resource, target in rows:
            with self.subTest(charset=charset, resource=resource):
                self.assertEqual(self.send(charset, 'GET', resource), target)
        # The same without a non-ASCII character: no conversion, no warning.
        for resource in ['/api/custom/my%20site/e', '/api/custom/mysite?q=e']:
            with self.subTest(resource=resource):
                self.assertEqual(self.send('UTF-8', 'GET', resource, warning=b''),
                                 resource.split('?')[0].encode())

    def test_no_converted_byte_is_a_bare_backslash(self):
        # The second byte of these characters is '\', which servers reading
        # URLs as browsers do take for '/'; a typed '\' stays as typed.
        rows = [
            ('Shift_JIS', '\u8868\u793a', b'%95%5c%8e%a6', b'\x95\\\x8e\xa6'),
            ('Shift_JIS', '\u30bd', b'%83%5c', b'\x83\\'),
            ('Big5', '\u8a31', b'%b3%5c', b'\xb3\\'),
            ('Shift_JIS', '\u65e5\\\u672c', b'%93%fa\\%96{', b'\x93\xfa\\\x96{'),
        ]
        for charset, name, sent, converted in rows:
            with self.subTest(charset=charset, name=name):
                target = self.send(charset, 'GET', '/api/custom/%s/computers' % name)
                self.assertEqual(target, b'/api/custom/' + sent + b'/computers')
                self.assertEqual(urllib.parse.unquote_to_bytes(target.split(b'/')[3]), converted)

    def test_a_name_that_does_not_convert_back_is_refused(self):
        # Shift_JIS writes U+F86F as the bytes of U+2116, which read back as
        # U+2116: nothing is sent for it, and U+2116 itself is sent.
        self.world.machine_hive(CHARSET_SETTING % 'Shift_JIS')
        result = self.world.run('GET', '/api/custom/a\uf86fb/computers')
        # (The empty message of the error that ends the run is an empty line.)
        self.assertRun(result, 255, err=b'The resource name contains invalid characters. Use only '
                                        b'KTD encoding characters for this field.\n\n')
        self.assertEqual(self.requests(), [])
        self.assertEqual(self.send('Shift_JIS', 'GET', '/api/custom/a\u2116b/computers'),
                         b'/api/custom/a%87%82b/computers')


if __name__ == '__main__':
    unittest.main()
