"""End-to-end tests of oxl: what is typed, each stream, exit codes, files."""
import os
import signal
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oxl_runner import World  # noqa: E402

USAGE = (
    b"Usage: oxl <GET|DELETE> <Resource> [-q] [--outFile FILE] [--param value]*\n"
    b"    OR oxl <POST|PUT> [inputFile] <Resource> [-q] [--outFile FILE] [--param value]*\n"
    b"    OR oxl login [-q] [--server=SERVER[:PORT]] [--user=USER] [--password=PASS]\n"
    b"           [--masthead=PATH_TO_TRUSTED_MASTHEAD]\n"
    b"    OR oxl login [-q] [--server=SERVER[:PORT]] [--token=TOKEN]\n"
    b"           [--masthead=PATH_TO_TRUSTED_MASTHEAD]\n"
    b"    OR oxl login --WindowsAuthentication [-q] [--server=SERVER[:PORT]]\n"
    b"           [--masthead=PATH_TO_TRUSTED_MASTHEAD]\n"
    b" -q : Quiet mode.  Input prompts disabled.\n")
NO_SESSION = (b"No cached session exists.  Use the command 'oxl login' to reauthenticate.\n")
PARAMETER_FORM = b"Parameters must be of the form '--key value' or '--key=value'\n"
UNEXPECTED = b"An unexpected error occurred : "
MASTHEAD_KEY = '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions]\n'


class OxlTest(unittest.TestCase):
    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)

    def assertRun(self, result, code, out=b'', err=b''):
        self.assertEqual((result.code, result.out, result.err), (code, out, err))

    def test_usage_for_a_missing_or_unknown_command(self):
        for arguments in ([], ['foo'], ['GET'], ['-q'], ['post', '-Q'], ['GET', 'r', '--a']):
            with self.subTest(arguments=arguments):
                self.assertRun(self.world.run(*arguments), 255, err=USAGE)

    def test_exit_codes_and_texts_of_the_command_line(self):
        cases = [
            (['GET', 'computers'], 3, NO_SESSION),
            (['-Q', 'get', 'computers', '--a', 'b', '--c=d'], 3, NO_SESSION),
            (['DELETE', 'computers', '-q', '--outFile', 'x'], 3, NO_SESSION),
            (['GET', 'computers', 'x'], 255, PARAMETER_FORM),
            (['login', 'positional'], 255, PARAMETER_FORM),
            (['login', '-q', '--windowsauthentication', '--user=u'], 255,
             b"Warning: You can't login with username and password if you selected the option "
             b"--windowsAuhtentication\n"),
            (['login', '-q', '--token=t', '--password=p'], 255,
             b"Warning: You can either login with bearer token or username and password not both\n"),
        ]
        for arguments, code, err in cases:
            with self.subTest(arguments=arguments):
                self.assertRun(self.world.run(*arguments), code, err=err)

    def test_an_argument_that_is_not_text_of_the_locale_is_refused_by_name(self):
        # No locale (C) reads text as UTF-8, as en_US.UTF-8 does.
        result = self.world.run(b'GET', b'caf\xe9')
        self.assertRun(result, 255, err=b"The resource is not text in the locale's character set "
                                        b"(UTF-8).\n")

    def test_a_user_name_over_255_bytes_fails_the_login(self):
        result = self.world.run('login', '-q', '--server=s', '--user=' + 'u' * 256, '--password=p')
        self.assertRun(result, 255, out=b'Login failed.\n',
                       err=b'The User name exceeds the maximum value of 255 bytes.\n')

    def test_post_prompts_for_its_body_unless_quiet(self):
        result = self.world.run('POST', 'computers', '--a', 'b', stdin=b'<body/>\n')
        self.assertRun(result, 3, err=b'Input: ' + NO_SESSION)
        result = self.world.run('POST', '-q', 'computers', stdin=b'<body/>\n')
        self.assertRun(result, 3, err=NO_SESSION)
        body = self.world.root / 'body.xml'
        body.write_bytes(b'<body/>')
        self.assertRun(self.world.run('PUT', str(body), 'computers'), 3, err=NO_SESSION)
        missing = str(self.world.root / 'missing.xml')
        result = self.world.run('PUT', missing, 'computers')
        self.assertEqual((result.code, result.out), (255, b''))
        self.assertTrue(result.err.startswith(UNEXPECTED), result.err)

    def test_a_standard_error_without_reader_ends_with_255_not_a_signal(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            result = self.world.run(stderr=write_end)
        finally:
            os.close(write_end)
        self.assertEqual(result.code, 255)

    def test_a_closed_standard_input_reads_as_the_end_of_input(self):
        at_end = self.world.run('login')
        closed = self.world.run('login', closed=(0,))
        self.assertRun(closed, at_end.code, at_end.out, at_end.err)

    def test_the_data_directory(self):
        default = self.world.default_data_directory()
        self.world.run('GET', 'computers')
        self.assertEqual(stat.S_IMODE(default.stat().st_mode), 0o700)
        self.assertEqual(stat.S_IMODE(default.parent.stat().st_mode), 0o700)

        other = World()
        self.addCleanup(other.close)
        named = other.root / 'named'
        named.mkdir()
        for value in (str(named), str(named) + '/'):
            self.assertRun(other.run('GET', 'computers', env={'OXL_DATADIR': value}), 3,
                           err=NO_SESSION)
        self.assertFalse(other.default_data_directory().exists())
        # A name where nothing exists is ignored: the default is made.
        other.run('login', '-q', env={'OXL_DATADIR': str(other.root / 'absent')})
        self.assertTrue(other.default_data_directory().is_dir())
        self.assertFalse((other.root / 'absent').exists())

    def test_nothing_is_said_about_the_agent_masthead(self):
        storage = self.world.root / 'agent'
        storage.mkdir()
        (storage / 'ActionSite.tkzp').write_text('not a masthead')
        hives = [
            '',
            '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon]\n',
            MASTHEAD_KEY + '"StoragePath"=""\n',
            MASTHEAD_KEY + '"StoragePath"=hex(1):\n',
            MASTHEAD_KEY + '"StoragePath"=dword:00000001\n',
            MASTHEAD_KEY + '"StoragePath"="/no/agent/here"\n',
        ]
        for hive in hives:
            with self.subTest(hive=hive):
                self.world.machine_hive(hive)
                self.assertRun(self.world.run('GET', 'computers'), 3, err=NO_SESSION)

    def test_an_agent_masthead_that_is_no_masthead_ends_the_run(self):
        # Deciding the FIPS mode reads the agent's masthead; a file there
        # that is not one fails the start-up.
        storage = self.world.root / 'agent'
        storage.mkdir()
        (storage / 'ActionSite.tkzp').write_text('not a masthead')
        self.world.machine_hive(MASTHEAD_KEY + '"StoragePath"="' + str(storage) + '/"\n')
        self.assertRun(self.world.run('GET', 'computers'), 255,
                       err=UNEXPECTED + b'class NotASignedMessage\n')


class TerminalTest(unittest.TestCase):
    """The login prompts under a pseudo-terminal."""

    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)

    def start_login(self):
        run = self.world.terminal('login')
        self.addCleanup(run.close)
        self.assertTrue(run.echo_is_on())
        run.wait_for_error_text(b'Server  : ')
        run.type(b'server.example\n')
        run.wait_for_error_text(b'User    : ')
        run.type(b'operator\n')
        run.wait_for_error_text(b'Password: ')
        return run

    def assertPasswordNowhere(self, result):
        for stream in (result.out, result.err, result.echo):
            self.assertNotIn(b'hunter2', stream)

    def test_prompts_hide_the_password_and_echo_comes_back_after_enter(self):
        run = self.start_login()
        self.assertFalse(run.echo_is_on())
        run.type(b'hunter2\n')
        result = run.finish()
        self.assertTrue(run.echo_is_on())
        self.assertPasswordNowhere(result)
        self.assertTrue(result.err.startswith(b'Server  : User    : Password: \n'), result.err)
        self.assertIn(b'server.example', result.echo)  # the other values were echoed
        self.assertIn(b'operator', result.echo)
        self.assertEqual(result.out, b'')
        self.assertEqual(result.code, 2)  # server.example cannot be reached

    def test_echo_comes_back_at_the_end_of_input(self):
        run = self.start_login()
        run.type(b'hunter2\x04\x04')  # end of input after the typed text
        result = run.finish()
        self.assertTrue(run.echo_is_on())
        self.assertPasswordNowhere(result)

    def test_echo_comes_back_after_ctrl_c_and_termination(self):
        keys = {'ctrl-c': (b'\x03', signal.SIGINT), 'ctrl-backslash': (b'\x1c', signal.SIGQUIT)}
        for how in ('ctrl-c', 'ctrl-backslash', 'sigterm', 'sighup'):
            with self.subTest(how=how):
                run = self.start_login()
                run.type(b'hunt')
                if how in keys:
                    key, number = keys[how]
                    run.type(key)
                    expected = -number
                else:
                    expected = -(signal.SIGTERM if how == 'sigterm' else signal.SIGHUP)
                    run.signal(-expected)
                result = run.finish()
                self.assertEqual(result.code, expected)
                self.assertTrue(run.echo_is_on())
                self.assertPasswordNowhere(result)

    def test_given_values_are_echoed_on_standard_output(self):
        run = self.world.terminal('login', '--server=srv', '--user=alice')
        self.addCleanup(run.close)
        run.wait_for_error_text(b'Password: ')
        run.type(b'hunter2\n')
        result = run.finish()
        self.assertEqual(result.out, b'Server  : srv\nUser    : alice\n')
        self.assertPasswordNowhere(result)


if __name__ == '__main__':
    unittest.main()
