"""The password prompt under an interactive shell's job control: a job
stopped at the prompt (Ctrl+Z, or by reading from the background) leaves the
terminal to the shell with echo on, and after `fg` it reads on unseen."""
import fcntl
import os
import re
import select
import shlex
import shutil
import struct
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR, TestServer, b64, header  # noqa: E402
from oxl_runner import OXL, TIMEOUT, World  # noqa: E402

PROMPT = b'oxl-test$ '
# `stty -a` shows "echo" when typed characters are shown, "-echo" when not.
ECHO_ON = re.compile(rb'(?<![-\w])echo(?![\w])')


def process_state(pid):
    """The state letter of /proc/PID/stat ('T' stopped), or None once gone."""
    try:
        with open('/proc/%d/stat' % pid, 'rb') as stat:
            return stat.read().rsplit(b')', 1)[1].split()[0].decode()
    except (OSError, IndexError):
        return None


def child_of(parent):
    """The pid of a process whose parent is the given one, or None."""
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/stat' % entry, 'rb') as stat:
                fields = stat.read().rsplit(b')', 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent:
            return int(entry)
    return None


class InteractiveShell:
    """An interactive shell with job control, on a pseudo-terminal of its own."""

    def __init__(self, command, env):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack('HHHH', 50, 200, 0, 0))
        slave = self.slave

        def become_terminal_owner():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                                        env=env, preexec_fn=become_terminal_owner)
        self.output = b''
        self.seen = 0  # what the waits have read past

    def wait_for(self, text):
        """Reads the terminal until the text comes after what was waited for."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            found = self.output.find(text, self.seen)
            if found >= 0:
                self.seen = found + len(text)
                return self.output[:found]
            if time.monotonic() > deadline:
                raise AssertionError('timed out waiting for %r; have %r' % (text, self.output))
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                self.output += os.read(self.master, 4096)

    def type(self, data):
        os.write(self.master, data)

    def command(self, line):
        """Types a command line and waits for the next prompt; what it wrote."""
        self.type(line + b'\n')
        start = self.seen
        self.wait_for(PROMPT)
        return self.output[start:self.seen]

    def echo_is_on(self):
        return bool(termios.tcgetattr(self.slave)[3] & termios.ECHO)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)


def wait_until(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError('timed out waiting until ' + what)
        time.sleep(0.02)


@unittest.skipUnless(os.path.isdir('/proc/self'), 'the test finds and watches oxl in /proc')
class HiddenPromptJobControlTest(unittest.TestCase):
    SHELLS = {'bash': ['bash', '--norc', '--noprofile', '-i'], 'dash': ['dash', '-i']}

    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.server = TestServer()
        self.addCleanup(self.server.close)

    def start(self, shell):
        """The shell at oxl's password prompt, with "se" typed. (The stop key
        makes the terminal discard the line typed so far, as for any program:
        the password is typed whole after `fg`.)"""
        env = {**self.world.env, 'SSL_CERT_FILE': str(CERT_DIR / 'ca.pem'), 'PS1': PROMPT.decode(),
               'TERM': 'dumb', 'HISTFILE': '/dev/null'}
        self.logged = len(self.server.log())
        run = InteractiveShell(self.SHELLS[shell], env)
        self.addCleanup(run.close)
        run.wait_for(PROMPT)
        login = '%s login --server=%s --user=alice' % (shlex.quote(OXL), self.server.url())
        run.type(login.encode() + b'\n')
        run.wait_for(b'Password: ')
        oxl = child_of(run.process.pid)
        self.assertIsNotNone(oxl)
        self.addCleanup(self.kill, oxl)
        wait_until(lambda: not run.echo_is_on(), 'the prompt turned echo off')
        run.type(b'se')
        return run, oxl

    @staticmethod
    def kill(pid):
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass

    def assertStoppedWithEchoOn(self, run, oxl):
        wait_until(lambda: process_state(oxl) == 'T', 'oxl stopped')
        shown = run.command(b'stty -a')
        self.assertRegex(shown, ECHO_ON)

    def resume_and_finish(self, run, oxl):
        """`fg`, the password once oxl reads again (not shown), and the end."""
        run.type(b'fg\n')
        # Running again, and echo turned off again by oxl itself (the shell
        # gave it the terminal with echo on before it continued it).
        wait_until(lambda: process_state(oxl) not in ('T', None) and not run.echo_is_on(),
                   'oxl runs on with echo off')
        start = len(run.output)
        run.type(b'secret\n')
        run.wait_for(PROMPT)
        self.assertEqual(process_state(oxl), None)
        after = run.output[start:]
        self.assertIn(b'Successfully logged in to server!', after)
        self.assertNotIn(b'secret', run.output)
        (login,) = self.server.log()[self.logged:]
        self.assertEqual(header(login, 'Authorization'), ['Basic ' + b64('alice:secret')])
        # The shell has the terminal back as it was.
        self.assertRegex(run.command(b'stty -a'), ECHO_ON)

    def test_ctrl_z_gives_echo_back_and_fg_hides_again(self):
        for shell in self.SHELLS:
            with self.subTest(shell=shell):
                if shutil.which(shell) is None:
                    self.skipTest(shell + ' is not installed')
                run, oxl = self.start(shell)
                run.type(b'\x1a')  # Ctrl+Z: SIGTSTP
                run.wait_for(PROMPT)
                self.assertStoppedWithEchoOn(run, oxl)
                self.resume_and_finish(run, oxl)

    def test_a_read_from_the_background_stops_with_echo_on(self):
        # Stopped, then continued in the background (`bg`): its read of the
        # terminal stops it (SIGTTIN) with the terminal left to the shell.
        for shell in self.SHELLS:
            with self.subTest(shell=shell):
                if shutil.which(shell) is None:
                    self.skipTest(shell + ' is not installed')
                run, oxl = self.start(shell)
                run.type(b'\x1a')
                run.wait_for(PROMPT)
                run.command(b'bg')
                # `bg` marked the job running: the shell's next "Stopped" is
                # the stop of the read.
                wait_until(lambda: b'Stopped' in run.command(b'jobs'),
                           'oxl stopped reading from the background')
                self.assertStoppedWithEchoOn(run, oxl)
                self.resume_and_finish(run, oxl)


if __name__ == '__main__':
    unittest.main()
