/*
 * Checks how the FIPS section of an OpenSSL configuration is brought into normal form, first as
 * text and then as a file. RewriteFipsSection works on a string, with the keys that
 * RequiredFipsKeys gives for a mode. CheckFipsConfiguration applies that to a file, returns
 * whether it differed and replaces it unless told not to write; the file tests take the text
 * rewrite as their reference. FIPSModulesDirectory is tested through environment variables, which
 * the whole process shares, so that test unsets them at its end.
 */
#include "crypto/setup/fips_configuration.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "crypto/setup/crypto_setup.h"
#include "fips_fixture.h"
#include "win32/fault_injection.h"
#include "base/files/program_directory.h"

namespace {

namespace fs = std::filesystem;
using fips_fixture::LibPath;
using fips_fixture::ReadFile;
using fips_fixture::WriteFile;

std::string ProgramDirectoryText() {
  // Held in a variable because the text range is read twice, for its begin and its end, and both
  // must belong to the same object.
  const FileLocation directory = WindowsPlatform::ProgramDirectory();
  return std::string(directory.TextRange().begin(), directory.TextRange().end());
}

// Has activate before, inside and after the section, a key with no blanks around its "=", indented
// keys, and values other than 0 and 1, so that a rewrite reaching too far shows up.
const std::string kSection =
    "openssl_conf = x\n"
    "activate = 0\n"
    "[fips_sect]\n"
    "activate = 0\n"
    "security-checks = 0\n"
    "tls1-prf-ems-check = 1\n"
    "module-mac = 00:11:22\n"
    "install-status = INSTALL_SELF_TEST_KATS_RUN\n"
    "conditional-errors=1\n"
    "  pbkdf2-lower-bound-check = 0\n"
    "  install-version = 1\n"
    "drbg-no-trunc-md = 10\n"
    "[other]\n"
    "activate = 0\n";

// Mode 3 alone sets the flag that turns on every 0/1 key of the section, known or not.
std::string Rewrite(int mode) { return RewriteFipsSection(kSection, mode == 3, RequiredFipsKeys(mode)); }

TEST(RewriteFipsSectionTest, ModesSetTheirKeys) {
  // Only lines inside [fips_sect] change; activate stays 0 above it and in [other]. What stands
  // before the "=" is kept, indent included, and " 1" is put after it, so "conditional-errors=1"
  // becomes "conditional-errors= 1" though its value was right. The value 10 is not a 0/1 value
  // and stays.
  EXPECT_EQ(Rewrite(1),
            "openssl_conf = x\n"
            "activate = 0\n"
            "[fips_sect]\n"
            "activate = 1\n"
            "security-checks = 1\n"
            "tls1-prf-ems-check = 0\n"
            "module-mac = 00:11:22\n"
            "install-status = INSTALL_SELF_TEST_KATS_RUN\n"
            "conditional-errors= 1\n"
            "  pbkdf2-lower-bound-check = 1\n"
            "  install-version = 1\n"
            "drbg-no-trunc-md = 10\n"
            "[other]\n"
            "activate = 0\n");
  EXPECT_EQ(Rewrite(0), Rewrite(1));
  // A mode without keys of its own is treated like mode 1.
  EXPECT_EQ(Rewrite(7), Rewrite(1));
  // Mode 2 differs from mode 1 in tls1-prf-ems-check, which is 1 here and 0 there.
  const std::string mode2 = Rewrite(2);
  EXPECT_NE(mode2.find("[fips_sect]\nactivate = 1\nsecurity-checks = 1\ntls1-prf-ems-check = 1\n"),
            std::string::npos);
  EXPECT_EQ(Rewrite(3), mode2) << "every 0/1 key of this section is on in mode 3";
  // The key set is empty, so only the flag can have changed this line.
  EXPECT_EQ(RewriteFipsSection("[fips_sect]\nunknown-key = 0\n", true, {}),
            "[fips_sect]\nunknown-key = 1\n");
}

TEST(RewriteFipsSectionTest, LineEndsAndFilesWithoutTheSection) {
  EXPECT_EQ(RewriteFipsSection("[fips_sect]\r\nactivate = 0\r\n", false, RequiredFipsKeys(1)),
            "[fips_sect]\nactivate = 1\n");
  // A header without its closing bracket opens no section. The lines pass through unchanged,
  // except that the last one gets its missing line end.
  EXPECT_EQ(RewriteFipsSection("a = 0\n[fips_sect", false, RequiredFipsKeys(1)),
            "a = 0\n[fips_sect\n");
  // No line, so no line end is added either.
  EXPECT_EQ(RewriteFipsSection("", false, RequiredFipsKeys(1)), "");
}

TEST(FIPSModulesDirectoryTest, EnvironmentThenDirectoryThenProgramDirectory) {
  ::unsetenv("VOQ_LIBPATH");
  ::setenv("voq_libpath", "/lower/case", 1);
  // The variable's name counts in its exact case: the lower-case one set above is ignored.
  EXPECT_EQ(FIPSModulesDirectory("/given"), "/given/FIPSModules/x86/");
  const std::string program = ProgramDirectoryText();
  EXPECT_EQ(FIPSModulesDirectory(""), program + "/FIPSModules/x86/");
  ::setenv("VOQ_LIBPATH", "", 1);
  // Set but empty is the same as not set, so the given directory is used again.
  EXPECT_EQ(FIPSModulesDirectory("/given"), "/given/FIPSModules/x86/");
  ::setenv("VOQ_LIBPATH", "/lib/path", 1);
  EXPECT_EQ(FIPSModulesDirectory("/given"), "/lib/path/FIPSModules/x86/");
  ::unsetenv("VOQ_LIBPATH");
  ::unsetenv("voq_libpath");
}

class CheckFipsConfigurationTest : public ::testing::Test {
 protected:
  void TearDown() override { win32::ClearFaults(); }
  LibPath libPath;
};

TEST_F(CheckFipsConfigurationTest, NormalisedFilesAreNotWritten) {
  // The rewritten text would end its lines with "\n" alone, yet the file counts as normal: a
  // difference in line ends is no reason to write.
  const std::string normal = "[fips_sect]\r\nactivate = 1\r\nsecurity-checks = 1\r\n";
  WriteFile(libPath.Configuration(), normal);
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);  // any write would fail
  EXPECT_FALSE(CheckFipsConfiguration(libPath.ConfigurationText(), 1, false));
  EXPECT_EQ(ReadFile(libPath.Configuration()), normal);
}

TEST_F(CheckFipsConfigurationTest, AMissingLastLineEndIsAddedOnce) {
  // The value is right already, so the missing line end is the whole difference. The second call
  // below finds nothing left to do.
  WriteFile(libPath.Configuration(), "[fips_sect]\nactivate = 1");
  EXPECT_TRUE(CheckFipsConfiguration(libPath.ConfigurationText(), 1, false));
  EXPECT_EQ(ReadFile(libPath.Configuration()), "[fips_sect]\nactivate = 1\n");
  EXPECT_FALSE(CheckFipsConfiguration(libPath.ConfigurationText(), 1, false));
}

TEST_F(CheckFipsConfigurationTest, RewriteKeepsTheModeAndNoWriteLeavesTheFile) {
  WriteFile(libPath.Configuration(), kSection);
  fs::permissions(libPath.Configuration(), fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read);
  // With true as the last argument the difference is reported but the file is not written; the
  // next call gives the same answer and writes.
  EXPECT_TRUE(CheckFipsConfiguration(libPath.ConfigurationText(), 2, true));
  EXPECT_EQ(ReadFile(libPath.Configuration()), kSection);
  EXPECT_TRUE(CheckFipsConfiguration(libPath.ConfigurationText(), 2, false));
  EXPECT_EQ(ReadFile(libPath.Configuration()), Rewrite(2));
  // The rewritten file must keep the permissions set above, 0640, or a group that could read it
  // would lose access.
  EXPECT_EQ(fs::status(libPath.Configuration()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CheckFipsConfigurationTest, ARefusedWriteIsReportedAndLeavesTheFileWhole) {
  WriteFile(libPath.Configuration(), kSection);
  fs::permissions(libPath.Configuration(), fs::perms::owner_read | fs::perms::owner_write);
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);
  try {
    CheckFipsConfiguration(libPath.ConfigurationText(), 1, false);
    FAIL() << "no exception";
  } catch (const VOQ_FIPS_fipsconfig_exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "Failed to write FIPS config file: " + libPath.ConfigurationText());
  }
  // The write fails before the old file is replaced, so it keeps its full content and, as checked
  // next, its permissions.
  EXPECT_EQ(ReadFile(libPath.Configuration()), kSection);
  EXPECT_EQ(fs::status(libPath.Configuration()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(libPath.Modules())) entries += entry.exists();
  // The one entry is the configuration file itself.
  EXPECT_EQ(entries, 1) << "no temporary file is left";
}

TEST_F(CheckFipsConfigurationTest, IfPresentAnswersAMissingFileWithoutThrowing) {
  bool changed = true;
  // The result says whether the file is there, and changed whether it differs. For a missing file
  // changed is not assigned, so it starts as true to show that.
  EXPECT_FALSE(CheckFipsConfigurationIfPresent(libPath.ConfigurationText(), 0, true, changed));
  EXPECT_TRUE(changed) << "left alone";
  const std::string normal = "[fips_sect]\nactivate = 1\n";
  // The empty file counts as present and normal, which sets it apart from a missing one.
  for (const auto& [text, rewritten] : {std::pair<std::string, bool>{"", false},
                                        {normal, false}, {kSection, true}}) {
    WriteFile(libPath.Configuration(), text);
    // Starts as the opposite of the expected answer, so a call that does not assign it fails the
    // check.
    changed = !rewritten;
    EXPECT_TRUE(CheckFipsConfigurationIfPresent(libPath.ConfigurationText(), 0, true, changed));
    EXPECT_EQ(changed, rewritten) << text;
  }
  // A failed write is still reported.
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);
  // The loop ran without writing, so the file still holds kSection and there is a rewrite for the
  // fault to hit.
  EXPECT_THROW(CheckFipsConfigurationIfPresent(libPath.ConfigurationText(), 0, false, changed),
               VOQ_FIPS_fipsconfig_exception);
}

TEST_F(CheckFipsConfigurationTest, MissingEverywhereNamesBothPaths) {
  // The program directory is the second place searched, so this test needs it to hold no
  // fipsmodule.cnf; a file found there would not give this message.
  const std::string program = ProgramDirectoryText();
  try {
    CheckFipsConfiguration(libPath.ConfigurationText(), 1, false);
    FAIL() << "no exception";
  } catch (const VOQ_FIPS_fipsconfig_exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "FIPS config file not found at expected location: " + libPath.ConfigurationText() +
                  "\nUnsuccessfully attempted to find FIPS config file in installation support "
                  "directory: " +
                  program + "/fipsmodule.cnf\nFIPS mode cannot be set without a valid "
                  "fipsmodule.cnf file.");
  }
}

}  // namespace
