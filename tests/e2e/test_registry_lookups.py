"""End-to-end tests of how often a request looks at the machine's registry
hive: once for the start-up's settings and once for the connection's,
however many values each step reads and whether or not the file exists.
The run is traced with strace; without a usable strace the tests are
skipped."""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, TestServer  # noqa: E402
from oxl_runner import OXL, STRACE, World, strace_missing  # noqa: E402

SETTINGS = '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\Settings\\Client\\_%s]\n'


class RegistryLookupTest(unittest.TestCase):
    def setUp(self):
        reason = strace_missing()
        if reason:
            print('skipped: ' + reason, file=sys.stderr)
            self.skipTest(reason)
        self.world = World()
        self.addCleanup(self.world.close)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
        server = TestServer()
        self.addCleanup(server.close)
        data = self.world.default_data_directory()
        data.mkdir(parents=True)
        (data / 'cli.config').write_text(json.dumps(
            {'host': server.url(), 'user': 'alice', 'session': 'session-1'}))
        self.hive = self.world.root / 'win32' / 'machine' / 'registry' / 'HKEY_LOCAL_MACHINE.reg'

    def traced_get(self):
        """Runs `oxl GET computers` under strace: the system calls that name
        the machine hive file, by name."""
        trace = self.world.root / 'trace'
        # The leak checker of a sanitizer build cannot work under ptrace.
        sanitizer = ':'.join(filter(None, [self.world.env.get('ASAN_OPTIONS'), 'detect_leaks=0']))
        result = self.world.run('-f', '-e', 'trace=%file', '-o', str(trace), OXL, 'GET',
                                'computers', program=STRACE, env={'ASAN_OPTIONS': sanitizer})
        self.assertEqual((result.code, result.out, result.err),
                         (0, b'resource /api/computers\n', b''))
        named = '"%s"' % self.hive
        return [line.split('(', 1)[0].split()[-1]
                for line in trace.read_text(errors='replace').splitlines() if named in line]

    def test_a_get_looks_at_the_machine_hive_once_per_step(self):
        storage = self.world.root / 'agent'
        storage.mkdir()
        hives = {
            'no hive file': None,
            'an agent with settings':
                '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions]\n'
                '"StoragePath"="%s"\n' % storage
                + SETTINGS % 'VOQClient_DeploymentEncoding_IANAName' + '"value"="UTF-8"\n'
                + SETTINGS % 'VOQData_Comm_TimeoutSeconds' + '"value"="600"\n'
                + SETTINGS % 'HTTPRequestSender_Connect_TimeoutSeconds' + '"value"="10"\n',
        }
        for case, text in hives.items():
            with self.subTest(case=case):
                if text is not None:
                    self.world.machine_hive(text)
                    # Written a while ago: a file changed within the last
                    # seconds is read again to compare, as its times may not
                    # show a further change yet.
                    os.utime(self.hive, (1e9, 1e9))
                calls = self.traced_get()
                looks = [call for call in calls if 'stat' in call]
                opens = [call for call in calls if 'open' in call]
                self.assertEqual(len(looks), 2, calls)
                self.assertLessEqual(len(opens), 1, calls)


if __name__ == '__main__':
    unittest.main()
