"""The installed agent's masthead at start-up, seen from outside the program.

The agent is a fixture machine hive whose StoragePath names a directory
holding one of the generated test mastheads as ActionSite.tkzp. The program
built with the test PKI's roots (OXL_TEST_ROOTS_BINARY) verifies it; the
default build, which embeds no roots, refuses it.
"""
import os
import pathlib
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oxl_runner import World  # noqa: E402

AGENT_KEY = '[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions]\n'
MASTHEADS = pathlib.Path(os.environ.get('OXL_TEST_PKI_DIR', '.')) / 'mastheads'
WITH_ROOTS = os.environ.get('OXL_TEST_ROOTS_BINARY')
NO_SESSION = b"No cached session exists.  Use the command 'oxl login' to reauthenticate.\n"
UNEXPECTED = b'An unexpected error occurred : '
NOT_AUTHORIZED = UNEXPECTED + b'class NoAuthorizedSignature ('


def nested_masthead(layers):
    """A masthead entity inside `layers` multipart/signed layers, each with a
    signature part that is no signature."""
    text = ('Content-Type: multipart/related; type="Application/x-Quandle-Site-Masthead"; '
            'boundary="p"\r\n\r\n--p\r\nContent-Type: text/plain\r\n\r\nx\r\n--p--\r\n')
    for i in range(layers):
        b = 'n%d' % i
        text = ('Content-Type: multipart/signed; protocol="application/pkcs7-signature"; '
                'micalg=sha-256; boundary="%s"\r\n\r\n--%s\r\n%s\r\n--%s\r\n'
                'Content-Type: application/pkcs7-signature\r\n\r\nAAAA\r\n--%s--\r\n'
                % (b, b, text, b, b))
    return text


class AgentMastheadTest(unittest.TestCase):
    def setUp(self):
        self.world = World()
        self.addCleanup(self.world.close)
        self.libpath = self.world.root / 'libpath'  # holds no FIPS modules
        self.libpath.mkdir()
        (self.world.root / 'data').mkdir()

    def install_agent(self, masthead):
        storage = self.world.root / 'agent'
        storage.mkdir(exist_ok=True)
        shutil.copyfile(MASTHEADS / masthead, storage / 'ActionSite.tkzp')
        self.world.machine_hive(AGENT_KEY + '"StoragePath"="%s"\n' % storage)

    def run_get(self, program=WITH_ROOTS):
        return self.world.run('GET', 'x', program=program, env={
            'VOQ_LIBPATH': str(self.libpath), 'OXL_DATADIR': str(self.world.root / 'data')})

    def test_a_verified_masthead_lets_the_run_go_on(self):
        for masthead in ('good-sha256.tkzp', 'good-sha384.tkzp', 'good-lf.tkzp', 'tls-ciphers.tkzp'):
            with self.subTest(masthead=masthead):
                self.install_agent(masthead)
                result = self.run_get()
                self.assertEqual((result.code, result.out, result.err), (3, b'', NO_SESSION))

    def test_a_masthead_that_does_not_verify_ends_the_run(self):
        causes = {
            # the signed content changed: the signature's digest differs
            'tampered.tkzp': b'digest failure (class PKCS7SignatureVerifyFailed)',
            # a good signature of a site kind that mask 6 does not take
            'wrong-kind.tkzp': b'class UnacceptableMastheadType',
        }
        for masthead, cause in causes.items():
            with self.subTest(masthead=masthead):
                self.install_agent(masthead)
                result = self.run_get()
                self.assertEqual((result.code, result.out, result.err),
                                 (255, b'', NOT_AUTHORIZED + cause + b')\n'))

    def test_the_default_build_refuses_every_masthead(self):
        self.install_agent('good-sha256.tkzp')
        result = self.run_get(program=None)
        self.assertEqual(result.code, 255)
        self.assertTrue(result.err.startswith(NOT_AUTHORIZED), result.err)

    def test_a_masthead_nested_too_deep_is_no_masthead(self):
        # Real mastheads have one signature layer inside the outer one; the
        # reader takes a few more and refuses deeper nesting before any
        # signature is checked, on the start-up's unverified reads too.
        self.install_agent_text(nested_masthead(40))
        result = self.run_get()
        self.assertEqual((result.code, result.out, result.err),
                         (255, b'', UNEXPECTED + b'class NotAMasthead\n'))

    def install_agent_text(self, text):
        storage = self.world.root / 'agent'
        storage.mkdir(exist_ok=True)
        (storage / 'ActionSite.tkzp').write_bytes(text.encode())
        self.world.machine_hive(AGENT_KEY + '"StoragePath"="%s"\n' % storage)

    def test_fips_level_2_without_a_configuration_file(self):
        self.install_agent('fips-level-2.tkzp')
        result = self.run_get()
        program_directory = os.path.dirname(os.path.realpath(WITH_ROOTS))
        expected = (UNEXPECTED + b'FIPS config file not found at expected location: '
                    + bytes(self.libpath) + b'/FIPSModules/x86/fipsmodule.cnf\n'
                    b'Unsuccessfully attempted to find FIPS config file in installation support '
                    b'directory: ' + program_directory.encode() + b'/fipsmodule.cnf\n'
                    b'FIPS mode cannot be set without a valid fipsmodule.cnf file.\n')
        self.assertEqual((result.code, result.out, result.err), (255, b'', expected))

    def test_fips_level_2_with_a_configuration_openssl_cannot_load(self):
        self.install_agent('fips-level-2.tkzp')
        modules = self.libpath / 'FIPSModules' / 'x86'
        modules.mkdir(parents=True)
        (modules / 'fipsmodule.cnf').write_text('[fips_sect\nactivate = 1\n')
        result = self.run_get()
        self.assertEqual((result.code, result.out, result.err),
                         (255, b'', b'Error Loading FIPS configuration file.'))


if __name__ == '__main__':
    unittest.main()
