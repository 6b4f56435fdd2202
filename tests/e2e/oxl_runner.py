"""Runs the built oxl the way its users meet it.

Each run gets a clean temporary world: its own home, XDG folders, registry
root (OXL_WIN32_ROOT) and, when asked, data directory (OXL_DATADIR); nothing
of the caller's environment leaks in but PATH and the sanitizers' options.
A run either gets pipes for its three streams, or a pseudo-terminal as its
standard input and controlling terminal (standard output and standard error
stay pipes, so that each stream can be told apart from the terminal's echo).
"""
import atexit
import fcntl
import os
import pathlib
import select
import shutil
import subprocess
import tempfile
import termios
import time
import unittest

OXL = os.environ.get('OXL_BINARY', 'oxl')
# Seconds for any one wait. Generous: a sanitizer build on a loaded machine
# takes over a second to start, and no test here measures a time-out with it.
TIMEOUT = 60.0


# How strace is run on oxl. oxl makes itself not dumpable, so only a tracer
# that may trace any process of oxl's user namespace reads the paths and texts
# of its calls. Root may; another user may in a user namespace of its own, in
# which it is root and which oxl, started inside, belongs to.
STRACE = ['strace'] if os.geteuid() == 0 else ['unshare', '--user', '--map-root-user', 'strace']


def strace_missing():
    """Why strace cannot trace oxl here, or None when it can."""
    if shutil.which('strace') is None:
        return 'strace is not installed'
    if os.geteuid() != 0:
        probe = subprocess.run(['unshare', '--user', '--map-root-user', 'true'],
                               capture_output=True)
        if probe.returncode != 0:
            return ('strace cannot read a program that is not dumpable unless run as root or '
                    'in a user namespace of its own, and none can be made here: '
                    + probe.stderr.decode(errors='replace').strip())
    probe = subprocess.run([*STRACE, '-f', '-o', os.devnull, 'true'], capture_output=True)
    if probe.returncode != 0:
        return 'strace cannot trace here: ' + probe.stderr.decode(errors='replace').strip()
    return None


def may_reach(uid, path, mode):
    """Whether the user id, with no groups but its own id, may search every
    folder above the path, as named and with its links resolved, and has the
    mode bits (as for others: 0o4 read, 0o1 run) on the path itself."""
    def allows(info, bits):
        if info.st_uid == uid:
            return info.st_mode & (bits << 6) == bits << 6
        if info.st_gid == uid:
            return info.st_mode & (bits << 3) == bits << 3
        return info.st_mode & bits == bits
    named = pathlib.Path(os.path.abspath(path))
    folders = {*named.parents, *named.resolve().parents}
    try:
        return (all(allows(os.stat(folder), 0o1) for folder in folders)
                and allows(os.stat(named), mode))
    except OSError:
        return False


_copies = None  # the folder of copies that every user reaches, made on first use
_copied = {}  # each file copied there, and its copy


def reachable_by(uid, path, mode=0o4):
    """The path of the file (the program, a fixture of the tree) that the user
    id may reach with the mode: the file itself when it may, else a copy that
    every user may read (and run) in a folder of this process's own that every
    user may search, removed when the process ends. A run as another user
    takes what it needs from the tree this way, so that it does not depend on
    where the tree lies (below root's home, which others may not search). A
    test for which no such folder can be had is skipped, saying why."""
    global _copies
    if may_reach(uid, path, mode):
        return pathlib.Path(path)
    if _copies is None:
        folder = pathlib.Path(tempfile.mkdtemp(prefix='oxl-e2e-copies-'))
        atexit.register(shutil.rmtree, folder, True)
        os.chmod(folder, 0o755)
        if not may_reach(uid, folder, 0o1):
            raise unittest.SkipTest('user id %d cannot search %s, so nothing of the tree can '
                                    'be given to it' % (uid, folder))
        _copies = folder
    source = pathlib.Path(path).resolve()
    if source not in _copied:
        copy = _copies / ('%d-%s' % (len(_copied), source.name))
        shutil.copyfile(source, copy)
        os.chmod(copy, 0o755 if os.access(source, os.X_OK) else 0o644)
        _copied[source] = copy
    return _copied[source]


# The variables whose values name files of the tree a run reads.
FIXTURE_VARIABLES = ('SSL_CERT_FILE',)


def as_user(uid, env, program=OXL):
    """The command that runs the program as the user id, with that id as its
    group and no other groups, and the environment for it: the program and
    the fixture files the environment names (FIXTURE_VARIABLES) are ones the
    user may reach (reachable_by). Every program the tests start as another
    user is started through here; the program is one whose libraries are
    the system's (oxl), since a copy takes nothing along."""
    env = dict(env)
    for name in FIXTURE_VARIABLES:
        if env.get(name):
            env[name] = str(reachable_by(uid, env[name]))
    program = reachable_by(uid, shutil.which(program) or program, 0o5)
    return ['setpriv', '--reuid=%d' % uid, '--regid=%d' % uid, '--clear-groups',
            str(program)], env


class Refusal:
    """What a refused place writes to standard error: the place and the
    reason exactly, then what to do about it, on one line. Compares equal
    to that output."""

    def __init__(self, path, reason):
        self.prefix = b'Refused "%s": %s. To go on, ' % (bytes(str(path), 'utf-8'),
                                                          reason.encode())

    def __eq__(self, other):
        return (isinstance(other, bytes) and other.startswith(self.prefix)
                and other.endswith(b'.\n') and other.count(b'\n') == 1)

    def __repr__(self):
        return repr(self.prefix + b'...\n')


class Result:
    def __init__(self, code, out, err, echo=b''):
        self.code = code  # the exit code, or -N for signal N
        self.out = out
        self.err = err
        self.echo = echo  # what the terminal showed


class World:
    """A clean temporary environment for runs of oxl."""

    def __init__(self):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix='oxl-e2e-'))
        self.home = self.root / 'home'
        self.home.mkdir()
        self.env = {
            'PATH': os.environ.get('PATH', '/usr/bin:/bin'),
            'HOME': str(self.home),
            'XDG_DATA_HOME': str(self.home / 'data'),
            'XDG_CONFIG_HOME': str(self.home / 'config'),
            'XDG_CACHE_HOME': str(self.home / 'cache'),
            'XDG_RUNTIME_DIR': str(self.root / 'run'),
            'OXL_WIN32_ROOT': str(self.root / 'win32'),
        }
        for name in ('ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS'):
            if name in os.environ:
                self.env[name] = os.environ[name]

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def default_data_directory(self):
        return self.home / 'data' / 'Quillon' / 'CLI'

    def machine_hive(self, text):
        """Writes the local machine's registry hive."""
        hive = self.root / 'win32' / 'machine' / 'registry' / 'HKEY_LOCAL_MACHINE.reg'
        hive.parent.mkdir(parents=True, exist_ok=True)
        hive.write_text(text, encoding='utf-8')

    def run(self, *arguments, stdin=b'', env=None, stderr=subprocess.PIPE, program=None,
            closed=()):
        """Runs oxl (or another build of it, or a command given as a list, such as
        STRACE) with pipes; arguments may be bytes. The standard descriptors in
        closed start closed, as after the shell's <&- or >&-."""
        def close_descriptors():
            for fd in closed:
                os.close(fd)

        command = program if isinstance(program, list) else [program or OXL]
        process = subprocess.run([*command, *arguments], input=stdin, stdout=subprocess.PIPE,
                                 stderr=stderr, env={**self.env, **(env or {})},
                                 timeout=TIMEOUT * 2,
                                 preexec_fn=close_descriptors if closed else None)
        return Result(process.returncode, process.stdout, process.stderr)

    def terminal(self, *arguments, env=None):
        return TerminalRun(self, arguments, env)


class TerminalRun:
    """oxl with a pseudo-terminal as standard input and controlling terminal."""

    def __init__(self, world, arguments, env):
        self.master, self.slave = os.openpty()
        slave = self.slave

        def become_terminal_owner():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            [OXL, *arguments], stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            env={**world.env, **(env or {})}, preexec_fn=become_terminal_owner)
        self.streams = {self.process.stdout.fileno(): b'', self.process.stderr.fileno(): b'',
                        self.master: b''}

    def _pump(self, until, what):
        """Reads the streams until the condition holds."""
        deadline = time.monotonic() + TIMEOUT
        while not until():
            if time.monotonic() > deadline:
                raise AssertionError(f'timed out waiting for {what!r}; have {self.streams!r}')
            ready, _, _ = select.select(list(self.streams), [], [], 0.1)
            got = False
            for fd in ready:
                chunk = os.read(fd, 4096)
                self.streams[fd] += chunk
                got = got or bool(chunk)
            if not got and self.process.poll() is not None:
                raise AssertionError(f'oxl ended before {what!r}; have {self.streams!r}')

    def err(self):
        return self.streams[self.process.stderr.fileno()]

    def out(self):
        return self.streams[self.process.stdout.fileno()]

    def echo(self):
        return self.streams[self.master]

    def wait_for_error_text(self, text):
        """Waits until standard error ends with the text (a prompt)."""
        self._pump(lambda: self.err().endswith(text), text)

    def type(self, data):
        os.write(self.master, data)

    def signal(self, number):
        self.process.send_signal(number)

    def echo_is_on(self):
        return bool(termios.tcgetattr(self.slave)[3] & termios.ECHO)

    def finish(self):
        """Waits for the end and gives the result; the terminal stays open."""
        self.process.wait(timeout=TIMEOUT)
        for stream in (self.process.stdout, self.process.stderr):
            rest = stream.read()
            if rest:
                self.streams[stream.fileno()] += rest
        ready, _, _ = select.select([self.master], [], [], 0)
        if ready:
            try:
                self.streams[self.master] += os.read(self.master, 4096)
            except OSError:
                pass
        return Result(self.process.returncode, self.out(), self.err(), self.echo())

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        os.close(self.master)
        os.close(self.slave)
