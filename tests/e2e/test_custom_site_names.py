"""End-to-end tests of a custom site's name in the deployment character set:
whatever the set, the name reaches the server as one path segment that holds
the name's bytes in that set, followed by the rest of the resource as typed;
in the usual sets the request line stays as it was."""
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

    def send(self, charset, method, resource):
        """Runs the request under the deployment set; the request line's
        target as the server received it, in bytes."""
        self.world.machine_hive(CHARSET_SETTING % charset)
        before = len(self.server.log())
        result = self.world.run(method, resource)
        self.assertEqual((result.code, result.err), (0, WARNING), result.out)
        log = self.server.log()
        self.assertEqual(len(log), before + 1)
        self.assertEqual(log[-1]['method'], method)
        return log[-1]['path'].encode('latin-1')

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


if __name__ == '__main__':
    unittest.main()
