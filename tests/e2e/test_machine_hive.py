"""End-to-end tests of the machine's registry hive as a run reads it: a hive
that is there but cannot be read whole ends the run before its command, naming
the hive and what is wrong, where its settings (FIPS mode, time-outs,
character set) would otherwise give way to their defaults; and a hive is read
without any lock, whole, while other programs write it as the README says
(under the writers' lock, a whole new file renamed into place)."""
import fcntl
import os
import random
import stat
import subprocess
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oxl_runner import OXL, STRACE, TIMEOUT, Refusal, as_user, strace_missing  # noqa: E402
from test_login_road import UNEXPECTED, LoginRoadTest  # noqa: E402

SETTING = ('[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\Settings\\Client\\_%s]\n'
           '"value"="%s"\n')
FIPS_REQUIRED = SETTING % ('VOQClient_Cryptography_FipsMode', 'required')
FIPS_NONE = SETTING % ('VOQClient_Cryptography_FipsMode', 'none')
LATIN_1 = SETTING % ('VOQClient_KtdEncoding_IANAName', 'ISO-8859-1')
CORRUPT = b'Windows Error 0x3f1: The configuration registry database is corrupt.\n'
DENIED = b'Windows Error 0x5: Access is denied.\n'
WARNING = (b'Warning: KTD encoding will be used for the resource URL because it contains '
           b'non-ASCII characters\n')
COMPUTERS = b'resource /api/computers\n'


class MachineHiveTest(LoginRoadTest):
    def setUp(self):
        super().setUp()
        self.write_cache('session-1')
        self.hive = self.world.root / 'win32' / 'machine' / 'registry' / 'HKEY_LOCAL_MACHINE.reg'
        self.hive.parent.mkdir(parents=True)

    def refusal(self, what):
        return (UNEXPECTED + b'Failed to read the registry hive "' + bytes(self.hive) + b'": '
                + what)

    def put_hive(self, content):
        """Puts text (bytes), a FIFO (None) or nothing ('missing') in the
        hive's place."""
        if self.hive.exists() or self.hive.is_symlink():
            self.hive.chmod(0o644)
            self.hive.unlink()
        if content is None:
            os.mkfifo(self.hive, 0o644)
        elif content != 'missing':
            self.hive.write_bytes(content)

    def test_a_hive_that_cannot_be_read_whole_ends_the_run(self):
        fips = FIPS_REQUIRED.encode()
        rows = [
            # (case, hive, exit code, standard error)
            ('a line the parser refuses', fips + b'"other"=dword:zz\n', 255,
             self.refusal(b'line 3 does not parse: ' + CORRUPT)),
            ('a bad line before the setting', b'; settings\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n' + fips,
             255, self.refusal(b'line 2 does not parse: ' + CORRUPT)),
            ('a cut-off end', fips + FIPS_NONE.encode()[:-6], 255,
             self.refusal(b'line 4 does not parse: ' + CORRUPT)),
            ('a Latin-1 byte', fips + b'"site"="caf\xe9"\n', 255,
             self.refusal(b'line 3 does not parse: ' + CORRUPT)),
            ('a FIFO in its place', None, 255, self.refusal(DENIED)),
            # Neighbours: no hive and a sound one give what they gave.
            ('no hive', 'missing', 0, b''),
            ('a sound hive', FIPS_NONE.encode(), 0, b''),
            ('a sound hive that requires FIPS', fips, 255,
             UNEXPECTED + b'FIPS config file not found'),
        ]
        for case, content, code, err in rows:
            with self.subTest(case=case):
                self.put_hive(content)
                before = len(self.requests())
                result = self.world.run('GET', 'computers')
                self.assertEqual(result.code, code, result.err)
                if code == 0:
                    self.assertEqual((result.out, result.err), (COMPUTERS, b''))
                    self.assertEqual(len(self.requests()), before + 1)
                else:
                    self.assertTrue(result.err.startswith(err), result.err)
                    self.assertEqual(result.out, b'')
                    self.assertEqual(len(self.requests()), before)
                if case == 'a line the parser refuses':
                    self.assertEqual(result.err, err)
                    # A login is refused the same way, before it asks anything.
                    login = self.password_login()
                    self.assertEqual((login.code, login.err), (255, err))
        self.put_hive(None)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.hive).st_mode))  # left as it was

    def test_a_hive_the_user_may_not_read(self):
        if os.geteuid() == 0:
            self.skip_saying_so('root reads a hive whatever its mode')
        self.put_hive(FIPS_REQUIRED.encode())
        self.hive.chmod(0)
        result = self.world.run('GET', 'computers')
        self.assertEqual((result.code, result.out, result.err), (255, b'', self.refusal(DENIED)))
        self.assertEqual(self.requests(), [])

    def test_the_users_own_hive_keeps_its_rules(self):
        """The user's hive holds no setting a run reads: one that does not
        parse is no reason to stop."""
        user_hive = self.world.root / 'win32' / 'user' / 'registry' / 'HKEY_CURRENT_USER.reg'
        user_hive.parent.mkdir(parents=True)
        user_hive.write_bytes(b'[HKEY_CURRENT_USER\\Software\n')
        self.put_hive(FIPS_NONE.encode())
        self.assertRun(self.world.run('GET', 'computers'), 0, COMPUTERS)


class HiveLockTest(LoginRoadTest):
    """Another hand (an agent) that writes the machine's hive as the README
    says: under the writers' lock, a whole new file renamed into place."""

    RESOURCE = '/api/custom/caf\u00e9/computers'

    def setUp(self):
        super().setUp()
        self.write_cache('session-1')
        self.world.machine_hive(LATIN_1)
        hive = self.world.root / 'win32' / 'machine' / 'registry' / 'HKEY_LOCAL_MACHINE.reg'
        self.text = ('; written by the agent\n'
                     + SETTING % ('VOQData_Comm_TimeoutSeconds', '600') * 40 + LATIN_1).encode()
        hive.write_bytes(self.text)
        self.hive = hive
        self.lock_name = hive.name + '.write-lock'
        # The lock file as the hive's owner makes it: its own alone.
        self.lock = os.open(hive.parent / self.lock_name, os.O_RDWR | os.O_CREAT, 0o600)
        self.addCleanup(os.close, self.lock)

    def start_request(self):
        return subprocess.Popen([OXL, 'GET', self.RESOURCE], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=self.world.env)

    def assertSentInTheHivesSet(self, process):
        out, err = process.communicate(timeout=TIMEOUT * 2)
        self.assertEqual((process.returncode, err), (0, WARNING), out)

    def sent_targets(self):
        return [urllib.parse.unquote_to_bytes(entry['path']) for entry in self.requests()]

    def test_runs_wait_for_no_writer_and_no_other_reader(self):
        """The writers' lock held exclusively all along, and the lock file an
        earlier version used held too (exclusively, and shared as its readers
        took it): runs read the hive at once, in its set."""
        old = os.open(self.hive.parent / (self.hive.name + '.lock'), os.O_RDWR | os.O_CREAT, 0o644)
        self.addCleanup(os.close, old)
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        for kind in (fcntl.LOCK_EX, fcntl.LOCK_SH):
            fcntl.flock(old, kind)
            processes = [self.start_request() for _ in range(2)]
            for process in processes:
                self.assertSentInTheHivesSet(process)
        self.assertEqual(self.sent_targets(), [b'/api/custom/caf\xe9/computers'] * 4)

    def test_a_run_makes_no_lock_call(self):
        reason = strace_missing()
        if reason:
            self.skip_saying_so(reason)
        trace = self.world.root / 'trace'
        result = self.world.run('-f', '-o', str(trace), '-e', 'trace=flock,fcntl', OXL, 'GET',
                                self.RESOURCE, program=STRACE,
                                env={'ASAN_OPTIONS': self.traced_asan_options()})
        self.assertEqual((result.code, result.err), (0, WARNING), result.out)
        calls = trace.read_text(errors='replace').splitlines()
        locks = [call for call in calls if 'flock(' in call or 'F_SETLK' in call
                 or 'F_OFD_SETLK' in call]
        self.assertEqual(locks, [])
        self.assertTrue(any('fcntl(' in call for call in calls), 'strace saw no call at all')

    def test_no_other_user_holds_up_a_run(self):
        """nobody holds a lock on the hive's lock file, of either mode, in
        every way: root's runs and another user's end as without the holder
        (the lock that nobody holds is not waited on; a 0600 lock file
        nobody cannot even open)."""
        if os.geteuid() != 0:
            self.skip_saying_so('acting as another user needs root')
        os.close(self.lock)
        self.lock = os.open('/dev/null', os.O_RDONLY)
        lock_path = self.hive.parent / self.lock_name
        for folder in (self.world.root, *list(self.hive.relative_to(self.world.root).parents)[:-1]):
            os.chmod(self.world.root / folder, 0o755)
        # What another user's run gives without a holder: the usage.
        alone = run_as_another_user(self.world, '--help')
        self.assertTrue(alone.err.startswith(b'Usage: oxl '), alone.err)
        for mode in (0o600, 0o644):
            for kind in ('flock -x', 'flock -s', 'fcntl'):
                with self.subTest(mode=oct(mode), kind=kind):
                    os.chmod(lock_path, mode)
                    holder = LockHolder(self.hive.parent, self.lock_name, kind)
                    self.addCleanup(holder.close)
                    self.assertEqual(holder.state, 'refused' if mode == 0o600 else 'held')
                    before = len(self.requests())
                    self.assertSentInTheHivesSet(self.start_request())
                    self.assertEqual(len(self.requests()), before + 1)
                    other = run_as_another_user(self.world, '--help')
                    self.assertEqual((other.code, other.out, other.err),
                                     (alone.code, alone.out, alone.err))
                    holder.close()

    AGENT = (
        'import fcntl, os, sys\n'
        'hive, lock, fips = sys.argv[1], sys.argv[2], sys.argv[3].encode()\n'
        'setting = sys.argv[4].encode()\n'
        'temporary = os.path.join(os.path.dirname(hive), ".agent-%d" % os.getpid())\n'
        'lock = os.open(lock, os.O_RDWR)\n'
        'n = 0\n'
        'while True:\n'
        '    n += 1\n'
        '    text = b"; version %d\\n" % n + setting * (n % 50) + fips\n'
        '    fcntl.flock(lock, fcntl.LOCK_EX)\n'
        '    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)\n'
        '    os.fchmod(fd, 0o644)\n'
        '    os.write(fd, text)\n'
        '    os.fsync(fd)\n'
        '    os.close(fd)\n'
        '    os.rename(temporary, hive)\n'
        '    fcntl.flock(lock, fcntl.LOCK_UN)\n')

    def test_every_run_reads_one_whole_hive_while_agents_are_killed(self):
        """Four agents write versions of the hive, each with the FIPS
        requirement as its last line, and are killed (SIGKILL) at random
        moments and started again: every run, as root and as another user,
        reads one whole version, so every run meets the requirement and none
        sends a request."""
        for folder in (self.world.root, *list(self.hive.relative_to(self.world.root).parents)[:-1]):
            os.chmod(self.world.root / folder, 0o755)
        self.hive.write_bytes(FIPS_REQUIRED.encode())
        self.hive.chmod(0o644)
        setting = SETTING % ('VOQData_Comm_TimeoutSeconds', '600')
        command = [sys.executable, '-c', self.AGENT, str(self.hive),
                   str(self.hive.parent / self.lock_name), FIPS_REQUIRED, setting]
        agents = [subprocess.Popen(command) for _ in range(4)]

        def stop(agent):
            agent.kill()
            agent.wait(timeout=TIMEOUT)

        self.addCleanup(lambda: [stop(agent) for agent in agents])
        draw = random.Random(80)
        runs = [('root', lambda: self.world.run('GET', 'computers'))]
        if os.geteuid() == 0:
            runs.append(('another user', lambda: run_as_another_user(self.world, 'GET',
                                                                     'computers')))
        else:
            print('runs as another user skipped: that needs root', file=sys.stderr)
        deadline = time.monotonic() + 20
        count = 0
        while time.monotonic() < deadline or count < 20:
            who, run = runs[count % len(runs)]
            result = run()
            self.assertEqual(result.code, 255, (who, result.err))
            self.assertTrue(result.err.startswith(UNEXPECTED + b'FIPS config file not found'),
                            (who, result.err))
            count += 1
            victim = draw.randrange(len(agents))
            stop(agents[victim])
            agents[victim] = subprocess.Popen(command)
        self.assertEqual(self.requests(), [])


def run_as_another_user(world, *arguments):
    """oxl run in the world as user id 12345, from a copy that user may reach
    wherever the tree lies."""
    command, env = as_user(12345, world.env)
    return world.run(*arguments, program=command, env=env)


class LockHolder:
    """nobody (65534) holding a lock on a file in a folder: flock -x, flock
    -s, or a read lock of fcntl. The folder is opened before root is given
    up, so that the folders above need not let nobody through; the file is
    opened as nobody. state is 'held', or 'refused' when nobody may not
    open it."""

    SCRIPT = (
        'import fcntl, os, sys\n'
        'folder = os.open(sys.argv[1], os.O_PATH | os.O_DIRECTORY)\n'
        'os.setgroups([]); os.setgid(65534); os.setuid(65534)\n'
        'try:\n'
        '    fd = os.open(sys.argv[2], os.O_RDONLY, dir_fd=folder)\n'
        'except PermissionError:\n'
        '    print("refused", flush=True); sys.stdin.read(); sys.exit(0)\n'
        'kind = sys.argv[3]\n'
        'if kind == "fcntl":\n'
        '    fcntl.lockf(fd, fcntl.LOCK_SH)\n'
        'else:\n'
        '    fcntl.flock(fd, fcntl.LOCK_EX if kind == "flock -x" else fcntl.LOCK_SH)\n'
        'print("held", flush=True)\n'
        'sys.stdin.read()\n')

    def __init__(self, folder, name, kind):
        self.process = subprocess.Popen([sys.executable, '-c', self.SCRIPT, str(folder), name, kind],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.state = self.process.stdout.readline().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(timeout=TIMEOUT)
            self.process.stdout.close()


class MachineHivePlaceTest(LoginRoadTest):
    """The machine hive, its lock file and their folders are used only when
    root or the user running oxl put them there and nobody else may write
    them."""

    def setUp(self):
        super().setUp()
        self.write_cache('session-1')
        self.world.machine_hive(FIPS_NONE)
        self.hive = self.world.root / 'win32' / 'machine' / 'registry' / 'HKEY_LOCAL_MACHINE.reg'
        self.lock = self.hive.parent / (self.hive.name + '.write-lock')

    def unsafe(self, path, reason):
        return Refusal(path, reason)

    def assertRefused(self, result, err):
        self.assertEqual((result.code, result.out, result.err), (255, b'', err))

    def test_a_link_or_other_non_file_in_the_lock_files_place_is_named(self):
        target = self.world.root / 'elsewhere'
        target.write_bytes(b'')
        rows = [
            ('a symbolic link', lambda: self.lock.symlink_to(target), 'a symbolic link'),
            ('a dangling symbolic link', lambda: self.lock.symlink_to(self.world.root / 'none'),
             'a symbolic link'),
            ('a FIFO', lambda: os.mkfifo(self.lock, 0o600), 'no regular file'),
            ('a folder', lambda: self.lock.mkdir(), 'no regular file'),
        ]
        for case, make, what in rows:
            with self.subTest(case=case):
                make()
                result = self.world.run('GET', 'computers')
                self.assertRefused(result, self.unsafe(
                    self.lock, "the registry hive's lock file is " + what))
                self.assertEqual(self.requests(), [])
                if self.lock.is_dir() and not self.lock.is_symlink():
                    self.lock.rmdir()
                else:
                    self.lock.unlink()
        # Beside them: a lock file, and none.
        self.assertRun(self.world.run('GET', 'computers'), 0, COMPUTERS)
        os.close(os.open(self.lock, os.O_RDWR | os.O_CREAT, 0o600))
        self.assertRun(self.world.run('GET', 'computers'), 0, COMPUTERS)

    def test_a_hive_another_user_may_have_put_there_is_named(self):
        if os.geteuid() != 0:
            self.skip_saying_so('giving a hive to another user needs root')
        registry = self.hive.parent
        fips = FIPS_REQUIRED.encode()
        rows = [
            # (case, registry folder mode, hive owner, entry named, reason)
            ('nobody\'s hive in a sticky folder everyone may write', 0o1777, 65534, registry,
             'every user may write it'),
            ('nobody\'s hive in root\'s folder', 0o755, 65534, self.hive,
             'owned by user id 65534, not by user id 0 that runs the program'),
            ('nobody\'s hive in a folder everyone may write', 0o777, 65534, registry,
             'every user may write it and it is not sticky'),
            ('root\'s hive in a sticky folder everyone may write', 0o1777, 0, registry,
             'every user may write it'),
        ]
        for case, mode, owner, named, reason in rows:
            with self.subTest(case=case):
                os.chmod(registry, mode)
                self.hive.write_bytes(fips)
                os.chown(self.hive, owner, owner)
                result = self.world.run('GET', 'computers')
                self.assertRefused(result, self.unsafe(named, reason))
                self.assertEqual(self.requests(), [])
                login = self.password_login()
                self.assertRefused(login, self.unsafe(named, reason))
        # Beside them: root's hive in root's folder, run as root and under
        # umask 000, and as another user, who reads root's hive.
        os.chmod(registry, 0o755)
        self.hive.write_bytes(FIPS_NONE.encode())
        os.chown(self.hive, 0, 0)
        self.assertRun(self.world.run('GET', 'computers'), 0, COMPUTERS)
        old = os.umask(0)
        try:
            self.assertRun(self.world.run('GET', 'computers'), 0, COMPUTERS)
        finally:
            os.umask(old)
        for folder in (self.world.root, self.world.root / 'win32', self.world.root / 'win32' / 'machine'):
            os.chmod(folder, 0o755)
        other = run_as_another_user(self.world, '--help')
        self.assertTrue(other.err.startswith(b'Usage: oxl '), other.err)


if __name__ == '__main__':
    unittest.main()
