"""The program's own folder, seen from outside the program: what lies there
(the fallback masthead "ActionSite.tkzp", the FIPS configuration and the
provider module it names) is read or loaded only when nobody but root or the
user running the program may have put it there, and a masthead's headers
decide nothing before its signature is verified.

A planted module is one whose constructor makes a file as it is loaded
(OXL_PLANTED_MODULE): no such file after a run, nothing of it ran.
"""
import grp
import os
import pathlib
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oxl_runner import OXL, World  # noqa: E402

MASTHEADS = pathlib.Path(os.environ.get('OXL_TEST_PKI_DIR', '.')) / 'mastheads'
WITH_ROOTS = os.environ.get('OXL_TEST_ROOTS_BINARY')
PLANTED_MODULE = os.environ.get('OXL_PLANTED_MODULE')
FIPS_SETTING = ('[HKEY_LOCAL_MACHINE\\Software\\Quillon\\TessaryClient\\Settings\\Client\\'
                '_VOQClient_Cryptography_FipsMode]\n"value"="required"\n')
NO_SESSION = b"No cached session exists.  Use the command 'oxl login' to reauthenticate.\n"
UNEXPECTED = b'An unexpected error occurred : '
NOT_AUTHORIZED = UNEXPECTED + b'class NoAuthorizedSignature ('
OTHER = 65534  # another user: the one root makes the planted files over to


def refused(path):
    """The start of the refusal that names the place."""
    return b'Refused "%s": ' % str(path).encode()


def configuration_naming(module):
    """A FIPS configuration whose provider section loads the module."""
    return ('openssl_conf = openssl_init\n[openssl_init]\nproviders = provider_sect\n'
            '[provider_sect]\nfips = fips_sect\n[fips_sect]\nactivate = 1\nmodule = %s\n'
            % module)


class ProgramFolderTest(unittest.TestCase):
    def setUp(self):
        if not PLANTED_MODULE:
            self.skipTest('OXL_PLANTED_MODULE names no planted module')
        self.world = World()
        self.addCleanup(self.world.close)
        self.mark = self.world.root / 'the planted module ran'
        self.shared = self.world.root / 'shared'  # as /dev/shm: every user writes, sticky
        self.shared.mkdir()
        os.chmod(self.shared, 0o1777)

    def folder(self, path, mode=0o755, group=None):
        path.mkdir(exist_ok=True)
        os.chmod(path, mode)
        if group is not None:
            os.chown(path, -1, group)
        return path

    def install(self, folder, program=OXL):
        shutil.copy(shutil.which(program) or program, folder / 'oxl')
        return folder / 'oxl'

    def plant(self, folder, masthead=None, fips=True, owner=None):
        """The files another user puts beside the program: a masthead, and a
        FIPS configuration naming a module of theirs with the module, each
        made over to the owner."""
        planted = []
        if masthead is not None:
            shutil.copy(MASTHEADS / masthead, folder / 'ActionSite.tkzp')
            planted.append(folder / 'ActionSite.tkzp')
        if fips:
            shutil.copy(PLANTED_MODULE, folder / 'fips.so')
            (folder / 'fipsmodule.cnf').write_text(configuration_naming(folder / 'fips.so'))
            planted += [folder / 'fips.so', folder / 'fipsmodule.cnf']
        for path in planted:
            os.chmod(path, 0o644)
            if owner is not None:
                os.chown(path, owner, -1)

    def run_get(self, program):
        return self.world.run('GET', 'computers', program=str(program),
                              env={'OXL_PLANTED_MODULE_MARK': str(self.mark)})

    def test_what_others_could_have_put_there_is_refused_and_named(self):
        root = os.geteuid() == 0
        # What the three plants are named by: the masthead is looked at
        # first; without one the configuration beside the program.
        plants = {
            'a masthead asking for FIPS, a configuration and its module':
                dict(masthead='fips-level-2.tkzp', setting='', first='ActionSite.tkzp'),
            'FIPS required by the machine, a configuration and its module':
                dict(masthead=None, setting=FIPS_SETTING, first='fipsmodule.cnf'),
            'a masthead alone': dict(masthead='good-sha256.tkzp', setting='', fips=False,
                                     first='ActionSite.tkzp'),
        }
        places = ['sticky']
        if root:
            places.append('group')
        for place in places:
            for what, plant in plants.items():
                with self.subTest(place=place, plant=what):
                    self.mark.unlink(missing_ok=True)
                    if place == 'sticky':
                        # The program copied into the sticky folder; as root
                        # the planted files are another user's.
                        folder = self.folder(self.world.root / 'sticky', 0o1777)
                        owner = OTHER if root else None
                        named = folder / plant['first'] if root else folder
                    else:
                        # A folder of root's whose group another user is in.
                        folder = self.folder(self.world.root / 'group', 0o775,
                                             grp.getgrnam('nogroup').gr_gid)
                        owner = None
                        named = folder
                    program = self.install(folder)
                    self.plant(folder, plant['masthead'], plant.get('fips', True), owner)
                    self.world.machine_hive(plant['setting'])
                    result = self.run_get(program)
                    self.assertEqual(result.code, 255, result.err)
                    self.assertTrue(result.err.startswith(refused(named)), result.err)
                    self.assertEqual(result.out, b'')
                    self.assertFalse(self.mark.exists())
                    shutil.rmtree(folder)

    def test_a_safe_program_folder_is_used(self):
        # The user's own folder, 0755, in the sticky folder beside the
        # refused ones; and the program in the sticky folder itself with
        # nothing planted.
        own = self.folder(self.shared / 'mine')
        rows = [
            ('a verified masthead', own, 'good-sha256.tkzp', (3, NO_SESSION)),
            ('nothing beside the program', self.shared, None, (3, NO_SESSION)),
        ]
        for what, folder, masthead, expected in rows:
            with self.subTest(what):
                program = self.install(folder, WITH_ROOTS)
                if masthead is not None:
                    self.plant(folder, masthead, fips=False)
                result = self.run_get(program)
                self.assertEqual((result.code, result.err), expected)
        # A verified masthead that asks for FIPS loads the module that the
        # configuration beside the program names (one that is no provider, so
        # that the set-up then fails).
        self.plant(own, 'fips-level-2.tkzp')
        result = self.run_get(own / 'oxl')
        self.assertEqual(result.code, 255)
        self.assertIn(b'(class OSSL_PROVIDER_load_Failed)\n', result.err)
        self.assertTrue(self.mark.exists())

    def test_a_masthead_that_does_not_verify_loads_nothing_it_names(self):
        # The default build trusts no masthead: the one asking for FIPS
        # beside it ends the run before the FIPS set-up loads anything.
        own = self.folder(self.shared / 'mine')
        program = self.install(own)
        self.plant(own, 'fips-level-2.tkzp')
        result = self.run_get(program)
        self.assertEqual(result.code, 255)
        self.assertTrue(result.err.startswith(NOT_AUTHORIZED), result.err)
        self.assertFalse(self.mark.exists())


if __name__ == '__main__':
    unittest.main()
