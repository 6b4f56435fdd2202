"""End-to-end tests of the places oxl keeps its own folders and files in:
those of another user, or ones others may write, are refused and named
before anything is read, written or sent; a key that cannot be made says
where and why; a run without a home says so; a file system that keeps no
modes of its own is used where it can be."""
import grp
import os
import pathlib
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR  # noqa: E402
from oxl_runner import (OXL, STRACE, TIMEOUT, Refusal, Result, World,  # noqa: E402
                        as_user, strace_missing)
from test_login_road import LOGGED_IN, LoginRoadTest  # noqa: E402

USER = 12345  # a user id without a passwd entry
OTHER = 2000  # another user, who made folders where the first one works
UNEXPECTED = b'An unexpected error occurred : '
DENIED = b'Windows Error 0x5%: Access is denied.'


def file_error(kind, path, text, reason=None):
    line = b'File error "class %s" on "%s" : "%s"' % (kind.encode(), str(path).encode(), text)
    if reason is not None:
        line += b' : "' + reason.encode() + b'"'
    return UNEXPECTED + line + b'\n'


def unsafe(path, reason):
    return Refusal(path, reason)


def another_users(user=USER, above=True):
    return 'owned by user id %d, not by user id %d that runs the program%s' % (
        OTHER, user, ' nor by root' if above and user != 0 else '')


def through(link):
    """What a refusal adds when it was reached through the link."""
    return '; reached through the link "%s"' % link


def shared_group():
    """A group another user of the user database belongs to, or None."""
    for entry in pwd.getpwall():
        if entry.pw_uid not in (0, USER, OTHER):
            return entry.pw_gid
    return None


def group_may_write(gid):
    """The reason given for a group, not the user's alone, that may write."""
    return 'its group "%s" may write it (not a group of the user\'s alone)' % grp.getgrgid(gid).gr_name


def private_user():
    """A user whose primary group is its private group (bearing its name,
    listing no other member): the user running the tests when it has one,
    else, for root, one of the user database's; None when there is none."""
    entries = pwd.getpwall() if os.geteuid() == 0 else [pwd.getpwuid(os.geteuid())]
    for entry in entries:
        try:
            group = grp.getgrgid(entry.pw_gid)
        except KeyError:
            continue
        if (entry.pw_uid != 0 and group.gr_name == entry.pw_name
                and all(member == entry.pw_name for member in group.gr_mem)):
            return entry.pw_uid
    return None


def make_tree(path, owner, mode):
    """Makes the folders of path that are missing, each with the owner and
    mode given."""
    missing = []
    while not path.exists():
        missing.append(path)
        path = path.parent
    for folder in reversed(missing):
        folder.mkdir()
        os.chown(folder, owner, owner)
        os.chmod(folder, mode)


class OwnPlacesTest(LoginRoadTest):
    def require_root(self, why):
        if os.geteuid() != 0:
            self.skip_saying_so('only root can ' + why)

    def as_user(self, uid=USER):
        """The command that runs oxl as the user id, without a passwd entry;
        the world's environment then names fixtures that user may reach."""
        command, self.world.env = as_user(uid, self.world.env)
        return command

    def shared_home(self, user=USER):
        """A home of the user's own below a sticky folder everyone may write,
        and the registry root the user keeps its key in; the world's root is
        opened for the user to pass."""
        os.chmod(self.world.root, 0o755)
        shared = self.world.root / 'shared'
        shared.mkdir(mode=0o1777)
        os.chmod(shared, 0o1777)
        home = shared / 'home'
        make_tree(home, user, 0o755)
        make_tree(self.world.root / 'win32', user, 0o700)
        self.world.env['HOME'] = str(home)
        del self.world.env['XDG_DATA_HOME']
        return home

    def run_as(self, *arguments, uid=USER, env=None):
        command, env = as_user(uid, {**self.world.env, **(env or {})})
        return self.world.run(*arguments, program=command, env=env)

    def login_as(self, uid=USER, env=None):
        return self.run_as('login', '-q', '--server=' + self.server.url(), '--user=alice',
                           '--password=secret', uid=uid, env=env)

    def test_places_of_another_user_are_refused_and_named(self):
        self.require_root('make folders of another user')
        trusted = (CERT_DIR / 'server.pem').read_bytes()
        cache = '{"host": "%s", "user": "mallory", "session": "stolen"}' % self.server.url(
            host='127.0.0.1')

        def another_users_trust(home):
            server = home / '.local/share/Quillon/CLI/127.0.0.1'
            make_tree(server, OTHER, 0o777)
            (server / 'CustomSSLCertificate.crt').write_bytes(trusted)
            return home / '.local', another_users()

        def another_users_cache(home):
            data = home / '.local/share/Quillon/CLI'
            make_tree(data, OTHER, 0o777)
            (data / 'cli.config').write_text(cache)
            return home / '.local', another_users()

        def another_users_file(home):
            data = home / '.local/share/Quillon/CLI'
            make_tree(data, USER, 0o700)
            (data / 'cli.config').write_text(cache)
            os.chown(data / 'cli.config', OTHER, OTHER)
            return data / 'cli.config', another_users(above=False)

        def a_parent_everyone_may_write(home):
            make_tree(home / '.local', USER, 0o777)
            return home / '.local', 'every user may write it and it is not sticky'

        group = shared_group()
        if group is None:
            self.skip_saying_so('the user database has no user whose group others could share')

        def a_data_folder_its_group_may_write(home):
            make_tree(home / '.local/share/Quillon', USER, 0o700)
            make_tree(home / '.local/share/Quillon/CLI', USER, 0o770)
            os.chown(home / '.local/share/Quillon/CLI', USER, group)
            (home / '.local/share/Quillon/CLI/cli.config').write_text(cache)
            return home / '.local/share/Quillon/CLI', group_may_write(group)

        def a_parent_a_shared_group_may_write(home):
            make_tree(home / '.local', USER, 0o775)
            os.chown(home / '.local', USER, group)
            return home / '.local', group_may_write(group)

        def own_data(home):
            """The user's data folder with a session cache for the server."""
            data = home / '.local/share/Quillon/CLI'
            make_tree(data / '127.0.0.1', USER, 0o700)
            (data / 'cli.config').write_text(cache)
            os.chown(data / 'cli.config', USER, USER)
            return data

        def ca_folder(home, owner=USER, mode=0o700):
            folder = own_data(home) / '127.0.0.1/CustomSSLCertificates'
            make_tree(folder, owner, mode)
            return folder

        def ca_file(path, owner, mode):
            shutil.copyfile(CERT_DIR / 'ca.pem', path)
            os.chown(path, owner, owner)
            os.chmod(path, mode)

        def a_ca_folder_everyone_may_write(home):
            folder = ca_folder(home, mode=0o777)
            ca_file(folder / 'ca.pem', USER, 0o600)
            return folder, 'every user may write it'

        def another_users_ca_folder(home):
            folder = ca_folder(home, owner=OTHER, mode=0o755)
            ca_file(folder / 'ca.pem', OTHER, 0o644)
            return folder, another_users(above=False)

        def another_users_ca_file(home):
            folder = ca_folder(home)
            ca_file(folder / 'ca.pem', OTHER, 0o666)
            return folder / 'ca.pem', another_users(above=False)

        def a_link_to_another_users_ca(home):
            folder = ca_folder(home)
            theirs = self.world.root / 'theirs'
            make_tree(theirs, OTHER, 0o755)
            ca_file(theirs / 'ca.pem', OTHER, 0o644)
            (folder / 'ca.pem').symlink_to(theirs / 'ca.pem')
            os.lchown(folder / 'ca.pem', USER, USER)
            return theirs, another_users() + through(folder / 'ca.pem')

        def a_data_folder_linked_to_another_users(home):
            make_tree(home / '.local/share/Quillon', USER, 0o700)
            theirs = self.world.root / 'theirs'
            make_tree(theirs, OTHER, 0o700)
            link = home / '.local/share/Quillon/CLI'
            link.symlink_to(theirs)
            os.lchown(link, USER, USER)
            return theirs, another_users(above=False) + through(link)

        def another_users_closed_registry(home):
            registry = self.world.root / 'win32/user/registry'
            make_tree(registry.parent, USER, 0o700)
            make_tree(registry, OTHER, 0o700)
            return registry, another_users(above=False)

        def another_users_config_folder(home):
            # The key and the hive below ~/.config, another user's and closed.
            del self.world.env['OXL_WIN32_ROOT']
            del self.world.env['XDG_CONFIG_HOME']
            make_tree(home / '.config/quillon', OTHER, 0o700)
            return home / '.config', another_users()

        def another_users_key_folder(home):
            make_tree(self.world.root / 'win32/user/dpapi', USER, 0o700)
            os.chown(self.world.root / 'win32/user/dpapi', OTHER, OTHER)
            own_data(home)
            return self.world.root / 'win32/user/dpapi', another_users(above=False)

        def a_key_others_may_read(home):
            make_tree(self.world.root / 'win32/user/dpapi', USER, 0o700)
            key = self.world.root / 'win32/user/dpapi/user.key'
            key.write_bytes(b'k' * 32)
            os.chown(key, USER, USER)
            os.chmod(key, 0o644)
            own_data(home)
            return key, 'other users may read it (mode 0644)'

        def a_key_everyone_may_write(home):
            place, _ = a_key_others_may_read(home)
            os.chmod(place, 0o666)
            return place, 'every user may write it'

        def another_users_hive(home):
            registry = self.world.root / 'win32/user/registry'
            make_tree(registry.parent, USER, 0o700)
            make_tree(registry, OTHER, 0o777)
            (registry / 'HKEY_CURRENT_USER.reg').write_text('')
            return registry, another_users(above=False)

        rows = [another_users_trust, another_users_cache, another_users_file,
                a_parent_everyone_may_write, a_data_folder_its_group_may_write,
                another_users_hive, a_parent_a_shared_group_may_write,
                a_ca_folder_everyone_may_write, another_users_ca_folder, another_users_ca_file,
                a_link_to_another_users_ca, a_data_folder_linked_to_another_users,
                another_users_closed_registry, another_users_config_folder,
                another_users_key_folder, a_key_others_may_read, a_key_everyone_may_write]
        for row in rows:
            for command in ('login', 'GET'):
                with self.subTest(row.__name__, command=command):
                    self.fresh_world()
                    home = self.shared_home()
                    place, reason = row(home)
                    before = len(self.server.log())
                    # Without the stored certificate the server is not trusted.
                    self.world.env.pop('SSL_CERT_FILE', None)
                    if command == 'login':
                        result = self.login_as()
                    else:
                        result = self.run_as('GET', 'computers')
                    self.assertRun(result, 255, err=unsafe(place, reason))
                    self.assertEqual(len(self.server.log()), before)  # nothing sent

    def fresh_world(self):
        """A fresh world for the next row (the server stays)."""
        self.world.close()
        self.world = World()
        self.addCleanup(self.world.close)
        self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')

    def test_the_users_own_places_beside_them_work(self):
        # Root runs oxl as a user id without a passwd entry; another user
        # runs it as itself.
        user = USER if os.geteuid() == 0 else os.geteuid()

        def below_a_sticky_folder(home):
            return 0o022

        def own_parents_made_under_umask_002(home):
            make_tree(home / '.local/share', user, 0o775)
            return 0o002

        # A group may write only where it is the user's private group.
        private = private_user()
        for row in (below_a_sticky_folder, own_parents_made_under_umask_002):
            with self.subTest(row.__name__):
                if row is own_parents_made_under_umask_002:
                    if private is None:
                        self.skip_saying_so('the user database has no user with a private group')
                    user = private
                self.fresh_world()
                home = self.shared_home(user)
                mask = row(home)
                run_as = self.as_user(user) if os.geteuid() == 0 else [OXL]
                program = ['sh', '-c', 'umask "$0" && exec "$@"', '%03o' % mask, *run_as]
                result = self.world.run('login', '-q', '--server=' + self.server.url(),
                                        '--user=alice', '--password=secret', program=program)
                self.assertRun(result, 0, LOGGED_IN)
                self.assertRun(self.world.run('GET', 'computers', program=program), 0,
                               b'resource /api/computers\n')

    def test_the_users_own_trust_and_links_work(self):
        # Root runs oxl as a user id without a passwd entry; another user
        # runs it as itself.
        user = USER if os.geteuid() == 0 else os.geteuid()

        def ca_folder(home):
            folder = home / '.local/share/Quillon/CLI/127.0.0.1/CustomSSLCertificates'
            make_tree(folder, user, 0o700)
            return folder

        def own_ca(path):
            shutil.copyfile(CERT_DIR / 'ca.pem', path)
            os.chown(path, user, user)

        def own_ca_file(home):
            own_ca(ca_folder(home) / 'ca.pem')
            return {}

        def own_ca_linked_from_elsewhere(home):
            folder = ca_folder(home)
            make_tree(home / 'certs', user, 0o700)
            own_ca(home / 'certs/ca.pem')
            (folder / 'ca.pem').symlink_to(home / 'certs/ca.pem')
            os.lchown(folder / 'ca.pem', user, user)
            return {}

        def data_folder_linked_to_an_own_folder_in_roots(home):
            # The own folder lies in a folder of root's (of the user's, when
            # the user is not root) that only its owner may write.
            big = self.world.root / 'big'
            big.mkdir(mode=0o755)
            make_tree(big / 'cli', user, 0o700)
            make_tree(home / '.local/share/Quillon', user, 0o700)
            (home / '.local/share/Quillon/CLI').symlink_to(big / 'cli')
            os.lchown(home / '.local/share/Quillon/CLI', user, user)
            return {}

        def home_through_an_own_link_in_a_sticky_folder(home):
            link = home.parent / 'link'
            link.symlink_to(home)
            os.lchown(link, user, user)
            return {'HOME': str(link)}

        def own_folders_made_under_a_private_groups_umask(home):
            # Debian's usergroups: the user's group is the user's alone.
            make_tree(home / '.local/share/Quillon/CLI', user, 0o775)
            return {}

        rows = [own_ca_file, own_ca_linked_from_elsewhere,
                data_folder_linked_to_an_own_folder_in_roots,
                home_through_an_own_link_in_a_sticky_folder,
                own_folders_made_under_a_private_groups_umask]
        private = private_user()
        for row in rows:
            with self.subTest(row.__name__):
                if row is own_folders_made_under_a_private_groups_umask:
                    # A group may write only where it is the user's private group.
                    if private is None:
                        self.skip_saying_so('the user database has no user with a private group')
                    user = private
                self.fresh_world()
                home = self.shared_home(user)
                env = row(home)
                # The CA is trusted only through the user's own folder.
                if row.__name__.startswith('own_ca'):
                    self.world.env.pop('SSL_CERT_FILE')
                run_as = self.as_user(user) if os.geteuid() == 0 else [OXL]
                result = self.world.run('login', '-q', '--server=' + self.server.url(),
                                        '--user=alice', '--password=secret', program=run_as,
                                        env=env)
                self.assertRun(result, 0, LOGGED_IN)
                self.assertRun(self.world.run('GET', 'computers', program=run_as, env=env), 0,
                               b'resource /api/computers\n')

    # Long enough for this process to act while a connection is held, also
    # on a busy machine.
    HOLD_SECONDS = 4

    def login_held_at_connect(self, swap):
        """Logs in as the user under strace, with every connect held for a
        while after the kernel answered it; when the run reaches the
        server's connect, swap() changes the file system, as another user
        could before the handshake reads the trust. The run's result."""
        reason = strace_missing()
        if reason:
            self.skip_saying_so(reason)
        trace = self.world.root / 'connect-trace'
        as_user = self.as_user()  # names in the world's environment what that user may reach
        env = {**self.world.env, 'ASAN_OPTIONS': self.traced_asan_options()}
        command = [*STRACE, '-f', '-o', str(trace), '-e', 'trace=connect', '-e',
                   'inject=connect:delay_exit=%d' % (self.HOLD_SECONDS * 10**6),
                   *as_user, 'login', '-q', '--server=' + self.server.url(),
                   '--user=alice', '--password=secret']
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=env)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        server = 'htons(%d)' % self.server.port
        deadline = time.monotonic() + TIMEOUT
        while process.poll() is None and time.monotonic() < deadline:
            if trace.exists() and any(server in line and '(DELAYED)' in line
                                      for line in trace.read_text(errors='replace').splitlines()):
                swap()
                break
            time.sleep(0.02)
        out, err = process.communicate(timeout=TIMEOUT * 2)
        return Result(process.returncode, out, err)

    def test_what_was_judged_is_what_is_used(self):
        self.require_root('make folders and links of another user')
        group = shared_group()
        if group is None:
            self.skip_saying_so('the user database has no user whose group others could share')

        def their_trust(folder):
            """Another user's home that trusts the server."""
            server = folder / '.local/share/Quillon/CLI/127.0.0.1'
            make_tree(server, OTHER, 0o755)
            (server / 'CustomSSLCertificate.crt').write_bytes((CERT_DIR / 'server.pem').read_bytes())
            return folder

        def home_through_their_link_in_a_sticky_folder(home):
            link = home.parent / 'link'
            link.symlink_to(home)
            os.lchown(link, OTHER, OTHER)
            theirs = their_trust(home.parent / 'theirs')

            def repoint():
                link.unlink()
                link.symlink_to(theirs)
                os.lchown(link, OTHER, OTHER)
            self.world.env['HOME'] = str(link)
            return repoint, link, another_users()

        def home_in_a_folder_a_shared_group_may_write(home):
            staff = self.world.root / 'staff'
            staff.mkdir()
            os.chown(staff, 0, group)
            os.chmod(staff, 0o775)
            mine = staff / 'home'
            make_tree(mine, USER, 0o755)
            theirs = their_trust(staff / 'theirs')

            def swap():
                mine.rename(staff / 'home.old')
                mine.symlink_to(theirs)
                os.lchown(mine, OTHER, OTHER)
            self.world.env['HOME'] = str(mine)
            return swap, staff, group_may_write(group)

        def home_in_a_root_folder_their_acl_lets_write(home):
            # root:root 0755 with u:other:rwx ("ls -l": drwxrwxr-x+).
            if shutil.which('setfacl') is None:
                self.skip_saying_so('setfacl is missing (the acl package)')
            staff = self.world.root / 'staff'
            staff.mkdir(mode=0o755)
            os.chmod(staff, 0o755)
            subprocess.run(['setfacl', '-m', 'u:%d:rwx' % OTHER, str(staff)], check=True)
            mine = staff / 'home'
            make_tree(mine, USER, 0o755)
            theirs = their_trust(staff / 'theirs')

            def swap():
                mine.rename(staff / 'home.old')
                mine.symlink_to(theirs)
                os.lchown(mine, OTHER, OTHER)
            self.world.env['HOME'] = str(mine)
            return swap, staff, 'user id %d may write it through its ACL' % OTHER

        for row in (home_through_their_link_in_a_sticky_folder,
                    home_in_a_folder_a_shared_group_may_write,
                    home_in_a_root_folder_their_acl_lets_write):
            with self.subTest(row.__name__):
                self.fresh_world()
                home = self.shared_home()
                self.world.env.pop('SSL_CERT_FILE')
                swap, place, reason = row(home)
                result = self.login_held_at_connect(swap)
                # Refused before anything is sent: never the other user's
                # trust, no password.
                self.assertRun(result, 255, err=unsafe(place, reason))
                self.assertEqual(self.server.log(), [])

    def test_no_home_is_said_and_a_login_whose_places_are_given_needs_none(self):
        self.require_root('run oxl as a user id without a passwd entry')
        os.chmod(self.world.root, 0o755)
        make_tree(self.world.root / 'win32', USER, 0o700)
        for name in ('HOME', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME'):
            del self.world.env[name]
        self.assertRun(self.run_as('GET', 'computers'), 255,
                       err=b'No home folder is known: HOME is not set to an absolute path, and '
                       b'the user database has no home for user id 12345.\n')
        self.assertEqual(self.server.log(), [])

        given = self.world.root / 'given'
        make_tree(given / 'data', USER, 0o700)
        make_tree(given / 'config', USER, 0o700)
        places = {'OXL_DATADIR': str(given / 'data'), 'XDG_CONFIG_HOME': str(given / 'config')}
        self.assertRun(self.login_as(env=places), 0, LOGGED_IN)
        self.assertRun(self.run_as('GET', 'computers', env=places), 0,
                       b'resource /api/computers\n')
        self.assertTrue((given / 'data' / 'cli.config').exists())

    def private_mounts(self):
        """The command that runs a shell command line in a private mount
        namespace (in a user namespace of the user's own when not root), or
        skips saying why none can be made."""
        command = ['unshare', '-m'] if os.geteuid() == 0 else [
            'unshare', '--user', '--map-root-user', '-m']
        probe = subprocess.run([*command, 'true'], capture_output=True)
        if probe.returncode != 0:
            self.skip_saying_so('no private mount namespace can be made here: %r' % probe.stderr)
        return command

    def with_mount(self, options, target):
        """The command that runs oxl with a tmpfs of the options at target."""
        return [*self.private_mounts(), 'sh', '-c',
                'mount -t tmpfs -o "$0" oxl-test "$1" && shift && exec "$@"',
                options, str(target), OXL]

    def require_setfacl(self):
        if shutil.which('setfacl') is None:
            self.skip_saying_so('setfacl is missing (the acl package)')

    @staticmethod
    def setfacl(path, spec):
        subprocess.run(['setfacl', '-m', spec, str(path)], check=True)

    def test_write_an_acl_grants_counts(self):
        self.require_root('make folders of root and ACLs for another user')
        self.require_setfacl()
        group = shared_group()
        if group is None:
            self.skip_saying_so('the user database has no user whose group others could share')
        cache = '{"host": "%s", "user": "mallory", "session": "stolen"}' % self.server.url(
            host='127.0.0.1')

        def own_data(home):
            data = home / '.local/share/Quillon/CLI'
            make_tree(data / '127.0.0.1', USER, 0o700)
            return data

        def a_root_folder_on_the_way_another_user_may_write(home):
            make_tree(home / '.local', 0, 0o755)
            self.setfacl(home / '.local', 'u:%d:rwx' % OTHER)  # drwxrwxr-x+
            return home / '.local', 'user id %d may write it through its ACL' % OTHER

        def a_folder_on_the_way_a_shared_group_may_write(home):
            make_tree(home / '.local', USER, 0o755)
            self.setfacl(home / '.local', 'g:%d:rwx' % group)
            return home / '.local', 'its ACL lets group "%s" write it (not a group of the ' \
                'user\'s alone)' % grp.getgrgid(group).gr_name

        def a_trust_file_another_user_may_write(home):
            data = own_data(home)
            (data / 'cli.config').write_text(cache)
            os.chown(data / 'cli.config', USER, USER)
            crt = data / '127.0.0.1/CustomSSLCertificate.crt'
            crt.write_bytes((CERT_DIR / 'server.pem').read_bytes())
            os.chown(crt, USER, USER)
            os.chmod(crt, 0o600)
            self.setfacl(crt, 'u:%d:rw' % OTHER)
            return crt, 'user id %d may write it through its ACL' % OTHER

        def a_session_cache_another_user_may_write(home):
            config = own_data(home) / 'cli.config'
            config.write_text(cache)
            os.chown(config, USER, USER)
            os.chmod(config, 0o600)
            self.setfacl(config, 'u:%d:rw' % OTHER)
            return config, 'user id %d may write it through its ACL' % OTHER

        def a_data_folder_another_user_may_write(home):
            data = own_data(home)
            self.setfacl(data, 'u:%d:rwx' % OTHER)  # drwxrwx---+
            return data, 'user id %d may write it through its ACL' % OTHER

        refused = [a_root_folder_on_the_way_another_user_may_write,
                   a_folder_on_the_way_a_shared_group_may_write,
                   a_trust_file_another_user_may_write, a_session_cache_another_user_may_write,
                   a_data_folder_another_user_may_write]
        for row in refused:
            for command in ('login', 'GET'):
                with self.subTest(row.__name__, command=command):
                    self.fresh_world()
                    place, reason = row(self.shared_home())
                    self.world.env.pop('SSL_CERT_FILE', None)
                    before = len(self.server.log())
                    result = self.login_as() if command == 'login' else self.run_as('GET', 'x')
                    self.assertRun(result, 255, err=unsafe(place, reason))
                    self.assertEqual(len(self.server.log()), before)  # nothing sent

        def a_project_folder_only_the_user_may_write(home):
            # root:team 0755 with u:user:rwx: "ls -l" shows drwxrwxr-x+,
            # yet no other member may write it.
            make_tree(home / '.local', 0, 0o755)
            os.chown(home / '.local', 0, group)
            self.setfacl(home / '.local', 'u:%d:rwx' % USER)

        def a_folder_on_the_way_another_user_may_read(home):
            make_tree(home / '.local', USER, 0o755)
            self.setfacl(home / '.local', 'u:%d:rx' % OTHER)

        for row in (a_project_folder_only_the_user_may_write,
                    a_folder_on_the_way_another_user_may_read):
            with self.subTest(row.__name__):
                self.fresh_world()
                row(self.shared_home())
                self.assertRun(self.login_as(), 0, LOGGED_IN)
                self.assertRun(self.run_as('GET', 'computers'), 0, b'resource /api/computers\n')

    def test_group_writable_folders_look_each_group_up_once(self):
        # Folders made under umask 002 with a private group: accepted, and
        # judged without walking the user database, however large it is.
        self.require_root('trace a run of another user')
        reason = strace_missing()
        if reason:
            self.skip_saying_so(reason)
        user = private_user()
        if user is None:
            self.skip_saying_so('the user database has no user with a private group')
        home = self.shared_home(user)
        for folder in ('.local/share/Quillon/CLI', '.config'):
            make_tree(home / folder, user, 0o775)
        self.assertRun(self.login_as(uid=user), 0, LOGGED_IN)
        trace = self.world.root / 'trace'
        command, env = as_user(user, {**self.world.env,
                                      'ASAN_OPTIONS': self.traced_asan_options()})
        result = self.world.run('GET', 'computers', env=env,
                                program=[*STRACE, '-f', '-o', str(trace), '-e',
                                         'trace=execve,openat,open', *command])
        self.assertRun(result, 0, b'resource /api/computers\n')
        lines = trace.read_text(errors='replace').splitlines()
        # The program as that user runs it: a copy where the user cannot
        # reach the build tree (a clone below root's home).
        program = command[-1]
        started = max(i for i, line in enumerate(lines) if 'execve(' in line and program in line)
        opened = [line for line in lines[started:] if '"/etc/passwd"' in line
                  or '"/etc/group"' in line]
        # One look-up of the user and one of its group: never a walk per
        # folder judged.
        self.assertLessEqual(len(opened), 2, '\n'.join(opened))

    def test_a_trust_file_root_owns_is_read(self):
        self.require_root('give files to root for another user')

        def trust_folder(home):
            folder = home / '.local/share/Quillon/CLI/127.0.0.1'
            make_tree(folder, USER, 0o700)
            return folder / 'CustomSSLCertificate.crt'

        def roots_file(path, mode):
            path.write_bytes((CERT_DIR / 'server.pem').read_bytes())
            os.chown(path, 0, 0)
            os.chmod(path, mode)

        def an_administrators_copy(home):
            roots_file(trust_folder(home), 0o644)

        def a_link_into_a_store_of_roots(home):
            store = self.world.root / 'store'
            store.mkdir(mode=0o755)
            roots_file(store / 'server.pem', 0o444)
            link = trust_folder(home)
            link.symlink_to(store / 'server.pem')
            os.lchown(link, USER, USER)

        for row in (an_administrators_copy, a_link_into_a_store_of_roots):
            with self.subTest(row.__name__):
                self.fresh_world()
                row(self.shared_home())
                self.world.env.pop('SSL_CERT_FILE')
                self.assertRun(self.login_as(), 0, LOGGED_IN)
        # Root's file that others may write is still refused.
        self.fresh_world()
        crt = trust_folder(self.shared_home())
        roots_file(crt, 0o666)
        self.world.env.pop('SSL_CERT_FILE')
        before = len(self.server.log())
        self.assertRun(self.login_as(), 255, err=unsafe(crt, 'every user may write it'))
        self.assertEqual(len(self.server.log()), before)  # nothing sent

    def test_a_loop_of_links_is_named_as_one(self):
        home = self.shared_home(os.geteuid())
        loop = home / 'loop'
        loop.symlink_to(loop)
        self.world.env['XDG_DATA_HOME'] = str(loop)
        self.assertRun(self.world.run('GET', 'computers'), 255,
                       err=unsafe(loop / 'Quillon/CLI',
                                  'its path leads through a loop of symbolic links'))

    def test_a_root_home_and_a_damaged_key_are_named_as_they_are(self):
        # HOME=/ for a user who may not make folders there.
        del self.world.env['XDG_DATA_HOME']
        if os.geteuid() == 0:
            os.chmod(self.world.root, 0o755)
            make_tree(self.world.root / 'win32', USER, 0o700)
        run_as = self.as_user() if os.geteuid() == 0 else [OXL]
        self.assertRun(self.world.run('GET', 'computers', program=run_as, env={'HOME': '/'}),
                       255, err=file_error('FilePermissionError', '/.local',
                                           b'Windows Error 0x5%: Access is denied.'))
        # A key that is no key: the file and why.
        self.fresh_world()
        key = self.world.root / 'win32/user/dpapi/user.key'
        key.parent.mkdir(mode=0o700, parents=True)
        os.chmod(key.parent.parent, 0o700)
        key.write_bytes(b'short')
        os.chmod(key, 0o600)
        self.assertRun(self.password_login(), 255, err=file_error(
            'FileIOError', key, b'Windows Error 0xd%: The data is invalid.',
            'it holds 5 bytes, not a key of 32'))

    def test_homes_that_cannot_hold_the_data_give_the_systems_reason(self):
        home = self.world.home
        del self.world.env['XDG_DATA_HOME']
        # A home that names a file.
        self.assertRun(self.world.run('GET', 'computers', env={'HOME': '/etc/passwd'}), 255,
                       err=file_error('FileFoundError', '/etc/passwd',
                                      b'Windows Error 0x10b%: The directory name is invalid.'))
        # A read-only home.
        self.assertRun(self.world.run('GET', 'computers', program=self.with_mount('ro', home)),
                       255, err=file_error('FilePermissionError', home / '.local',
                                           b'Windows Error 0x13%: The media is write protected.'))
        self.assertEqual(self.server.log(), [])
        # A writable one beside them.
        self.assertRun(self.password_login(), 0, LOGGED_IN)
        self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')

    def test_a_key_that_cannot_be_made_says_where_and_why(self):
        user = self.world.root / 'win32' / 'user'
        user.mkdir(parents=True)
        key_folder = user / 'dpapi'
        rows = [
            ('a read-only folder', 'ro,mode=0700',
             file_error('FilePermissionError', key_folder,
                        b'Windows Error 0x13%: The media is write protected.')),
            # The folder's own inode and the key folder's: none left for the key.
            ('no inode left', 'nr_inodes=2,mode=0700',
             file_error('DiskFullError', key_folder / 'user.key',
                        b'Windows Error 0x70%: There is not enough space on the disk.')),
        ]
        login = ['login', '-q', '--server=' + self.server.url(), '--user=alice',
                 '--password=secret']
        for name, options, message in rows:
            with self.subTest(name):
                before = len(self.server.log())
                result = self.world.run(*login, program=self.with_mount(options, user))
                self.assertRun(result, 255, err=message)
                self.assertEqual(len(self.server.log()), before + 1)  # the server accepted
        with self.subTest('on tmpfs'):
            self.assertRun(self.world.run(*login, program=self.with_mount('size=1m,mode=0700', user)), 0,
                           LOGGED_IN)
        with self.subTest('another user\'s folder'):
            self.require_root('make folders of another user')
            os.chown(user, OTHER, OTHER)
            before = len(self.server.log())
            self.assertRun(self.password_login(), 255,
                           err=unsafe(user, another_users(user=0, above=False)))
            self.assertEqual(len(self.server.log()), before)  # refused before the login
            self.assertFalse(key_folder.exists())
            os.chown(user, 0, 0)
        with self.subTest('on the world\'s own file system'):
            self.assertRun(self.password_login(), 0, LOGGED_IN)
            self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')

    def fuse_missing(self):
        if os.geteuid() != 0:
            return 'only root mounts the FUSE volumes here'
        if not os.path.exists('/dev/fuse'):
            return 'no /dev/fuse'
        return None

    def exfat_volume(self, umask):
        """A FUSE exFAT volume mounted with the umask for every file, at a
        folder of the world."""
        for tool in ('mkfs.exfat', 'mount.exfat-fuse', 'losetup'):
            if shutil.which(tool) is None:
                self.skip_saying_so(tool + ' is not installed')
        image = self.world.root / 'exfat.img'
        with open(image, 'wb') as file:
            file.truncate(16 << 20)
        subprocess.run(['mkfs.exfat', str(image)], check=True, capture_output=True)
        loop = subprocess.run(['losetup', '-f', '--show', str(image)], capture_output=True)
        if loop.returncode != 0:
            self.skip_saying_so('no loop device: %r' % loop.stderr)
        device = loop.stdout.decode().strip()
        self.addCleanup(subprocess.run, ['losetup', '-d', device], capture_output=True)
        mount = pathlib.Path(tempfile.mkdtemp(prefix='oxl-exfat-'))
        self.addCleanup(shutil.rmtree, mount, True)
        mounted = subprocess.run(['mount.exfat-fuse', '-o', 'umask=%03o' % umask, device,
                                  str(mount)], capture_output=True)
        if mounted.returncode != 0:
            self.skip_saying_so('exFAT cannot be mounted here: %r' % mounted.stderr)
        self.addCleanup(subprocess.run, ['umount', str(mount)], capture_output=True)
        return mount

    def test_a_key_on_fuse_exfat(self):
        missing = self.fuse_missing()
        if missing:
            self.skip_saying_so(missing)
        with self.subTest('owner-only modes'):
            self.world.env['OXL_WIN32_ROOT'] = str(self.exfat_volume(0o077))
            self.assertRun(self.password_login(), 0, LOGGED_IN)
            self.assertRun(self.world.run('GET', 'computers'), 0, b'resource /api/computers\n')
            key = pathlib.Path(self.world.env['OXL_WIN32_ROOT']) / 'user/dpapi/user.key'
            self.assertEqual(key.stat().st_size, 32)
        with self.subTest('modes others may read'):
            # An automounted stick: chmod changes nothing there.
            volume = self.exfat_volume(0o022)
            self.world.env['OXL_WIN32_ROOT'] = str(volume)
            self.assertRun(self.password_login(), 255, err=file_error(
                'DirectoryCreateFailed', volume / 'user/dpapi',
                b'Windows Error 0x32%: The request is not supported.',
                'the file system does not set its mode 0700'))
            self.assertEqual(os.listdir(volume), [])
        with self.subTest('every file 0777'):
            volume = self.exfat_volume(0)
            self.world.env['OXL_WIN32_ROOT'] = str(volume)
            self.assertRun(self.password_login(), 255,
                           err=unsafe(volume, 'every user may write it and it is not sticky'))
            self.assertEqual(os.listdir(volume), [])

    def bindfs(self, *options):
        """A folder of the world seen through bindfs with the options."""
        if shutil.which('bindfs') is None:
            self.skip_saying_so('bindfs is not installed')
        source = pathlib.Path(tempfile.mkdtemp(prefix='oxl-bindfs-source-'))
        mount = pathlib.Path(tempfile.mkdtemp(prefix='oxl-bindfs-'))
        self.addCleanup(shutil.rmtree, source, True)
        self.addCleanup(shutil.rmtree, mount, True)
        result = subprocess.run(['bindfs', *options, str(source), str(mount)], capture_output=True)
        if result.returncode != 0:
            self.skip_saying_so('bindfs cannot mount here: %r' % result.stderr)
        self.addCleanup(subprocess.run, ['fusermount', '-u', str(mount)], capture_output=True)
        return source, mount

    def test_an_output_file_where_chmod_is_refused(self):
        self.assertRun(self.password_login(), 0, LOGGED_IN)
        # On tmpfs the replaced file keeps its mode.
        shm = pathlib.Path('/dev/shm')
        if shm.is_dir() and os.access(shm, os.W_OK):
            folder = pathlib.Path(tempfile.mkdtemp(prefix='oxl-e2e-', dir=shm))
            self.addCleanup(shutil.rmtree, folder, True)
            target = folder / 'out'
            target.write_text('old contents')
            os.chmod(target, 0o640)
            self.assertRun(self.world.run('GET', 'computers', '--outFile', str(target)), 0,
                           b'\n')
            self.assertEqual(target.read_bytes(), b'resource /api/computers')
            self.assertEqual(target.stat().st_mode & 0o7777, 0o640)
        missing = self.fuse_missing()
        if missing:
            self.skip_saying_so(missing)
        source, mount = self.bindfs('--chmod-deny')
        (source / 'old').write_text('old contents, longer than the new')
        os.chmod(source / 'old', 0o640)
        for name in ('new', 'old'):
            with self.subTest(name):
                self.assertRun(self.world.run('GET', 'computers', '--outFile', str(mount / name)),
                               0, b'\n')
                self.assertEqual((mount / name).read_bytes(), b'resource /api/computers')
                self.assertEqual(sorted(p.name for p in source.iterdir()), ['new', 'old'])

    def test_a_view_that_ignores_chmod_keeps_no_key(self):
        missing = self.fuse_missing()
        if missing:
            self.skip_saying_so(missing)
        # Every user may read what the view shows, whatever chmod was asked.
        source, mount = self.bindfs('--chmod-ignore', '--perms=a+rX')
        self.world.env['OXL_WIN32_ROOT'] = str(mount)
        self.assertRun(self.password_login(), 255, err=file_error(
            'DirectoryCreateFailed', mount / 'user/dpapi',
            b'Windows Error 0x32%: The request is not supported.',
            'the file system does not set its mode 0700'))
        self.assertEqual(list(source.rglob('*.key')), [])
        # The session cache there, where the key is not.
        self.fresh_world()
        source, mount = self.bindfs('--chmod-ignore', '--perms=a+rX')
        self.world.env['OXL_DATADIR'] = str(mount)
        self.assertRun(self.password_login(), 255, err=file_error(
            'FileIOError', mount / 'cli.config',
            b'Windows Error 0x32%: The request is not supported.',
            'the file system does not set its mode 0600'))
        self.assertEqual(os.listdir(source), [])

    def test_a_mode_the_file_system_will_not_set_is_said(self):
        missing = self.fuse_missing()
        if missing:
            self.skip_saying_so(missing)
        _, mount = self.bindfs('--chmod-deny')
        self.world.env['XDG_DATA_HOME'] = str(mount)
        strict = ['sh', '-c', 'umask 777 && exec "$@"', 'sh', OXL]
        self.assertRun(self.world.run('GET', 'computers', program=strict), 255,
                       err=file_error('DirectoryCreateFailed', mount / 'Quillon',
                                      b'Windows Error 0x32%: The request is not supported.',
                                      'the file system does not set its mode 0700'))
        # Under the usual umask mkdir gives the mode itself.
        self.assertRun(self.password_login(), 0, LOGGED_IN)
        self.assertEqual((mount / 'Quillon' / 'CLI').stat().st_mode & 0o7777, 0o700)


if __name__ == '__main__':
    unittest.main()
