"""End-to-end tests of the modes of the folders and files that oxl makes for
itself (its data directory and the folders on the way to it, its session
cache, its key folder and key): the same whatever the umask of the run, so
that a run under a strict umask leaves nothing that locks the next run out."""
import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from login_road_support import CERT_DIR  # noqa: E402
from oxl_runner import OXL, World  # noqa: E402
from test_login_road import LOGGED_IN, LoginRoadTest  # noqa: E402


def under_umask(mask):
    """The command that runs oxl with the umask."""
    return ['sh', '-c', 'umask "$0" && exec "$@"', '%03o' % mask, OXL]


class OwnFileModesTest(LoginRoadTest):
    def modes(self):
        """The mode of every entry below the world's root but the home folder
        that the world made, by its path relative to the root."""
        found = {}
        for folder, folders, files in os.walk(self.world.root):
            for name in folders + files:
                path = os.path.join(folder, name)
                found[os.path.relpath(path, self.world.root)] = stat.S_IMODE(os.lstat(path).st_mode)
        del found['home']
        return found

    def test_the_modes_are_kept_whatever_the_umask(self):
        # The XDG data folder is left to its default, ~/.local/share, which
        # the login makes on the way to the data directory.
        expected = {
            'home/.local': 0o700,
            'home/.local/share': 0o700,
            'home/.local/share/Quillon': 0o700,
            'home/.local/share/Quillon/CLI': 0o700,
            'home/.local/share/Quillon/CLI/cli.config': 0o600,
            'win32': 0o700,
            'win32/user': 0o700,
            'win32/user/dpapi': 0o700,
            'win32/user/dpapi/user.key': 0o600,
        }
        for mask in (0o000, 0o022, 0o077, 0o777):
            with self.subTest(umask='%03o' % mask):
                self.world = World()
                self.addCleanup(self.world.close)
                self.world.env['SSL_CERT_FILE'] = str(CERT_DIR / 'ca.pem')
                del self.world.env['XDG_DATA_HOME']
                strict = under_umask(mask)
                self.assertRun(self.password_login_under(strict), 0, LOGGED_IN)
                self.assertRun(self.world.run('GET', 'computers', program=strict), 0,
                               b'resource /api/computers\n')
                self.assertEqual(self.modes(), expected)

                # The next run, under the usual umask, finds everything as
                # it should, and so does another program of the user.
                usual = under_umask(0o022)
                self.assertRun(self.world.run('GET', 'computers', program=usual), 0,
                               b'resource /api/computers\n')
                self.assertRun(self.password_login_under(usual), 0, LOGGED_IN)
                self.assertEqual(self.modes(), expected)
                (self.world.home / '.local' / 'share' / 'other').mkdir()

    def password_login_under(self, program):
        return self.world.run('login', '-q', '--server=' + self.server.url(), '--user=alice',
                              '--password=secret', program=program)


if __name__ == '__main__':
    unittest.main()
