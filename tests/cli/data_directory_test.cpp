/*
 * Checks how the directory for the program's data is chosen. OXL_DATADIR wins when it names
 * something that exists; otherwise a default below XDG_DATA_HOME is created for the user alone.
 * The fixture points XDG_DATA_HOME into a temporary directory, so tests can compare the default
 * and also check that it was not made.
 */
#include "cli/data_directory.h"

#include <string>

#include <gtest/gtest.h>

#include "cli/cli_error.h"
#include "base/files/file_io_error.h"
#include "tests/cli/cli_test_support.h"

namespace {

class DataDirectoryTest : public CLITest {
 protected:
  // This only names "share" and does not create it, so a test can tell whether the lookup made the
  // default.
  DataDirectoryTest() : dataHome_("XDG_DATA_HOME", Directory().Path("share").c_str()) {}
  std::string Default() const { return Directory().Path("share/Quillon/CLI"); }

 private:
  ScopedEnvironment dataHome_;
};

TEST_F(DataDirectoryTest, AnExistingDataDirectoryIsTakenAsItIs) {
  const std::string file = Directory().Path("a-file");
  WriteText(file, "x");
  for (const std::string& named : {Directory().Path(), Directory().Path() + "/", file}) {
    ScopedEnvironment dataDirectory("OXL_DATADIR", named.c_str());
    // One trailing slash is dropped, so the first two names give the same result. An ordinary file
    // is taken as well.
    EXPECT_EQ(Str(FindCLIDataDirectory().TextRange()), named.size() > 1 && named.back() == '/'
                                                           ? named.substr(0, named.size() - 1)
                                                           : named);
  }
  EXPECT_FALSE(Exists(Default()));
}

TEST_F(DataDirectoryTest, OtherwiseTheDefaultIsCreatedForTheUserAlone) {
  // Empty, nonexistent and unset (null) values all lead to the default. The second and third
  // passes find it already made, so the lookup has to accept an existing directory.
  for (const char* named : {"", "/no/such/place", static_cast<const char*>(nullptr)}) {
    ScopedEnvironment dataDirectory("OXL_DATADIR", named);
    EXPECT_EQ(Str(FindCLIDataDirectory().TextRange()), Default());
    EXPECT_EQ(ModeOf(Default()), 0700u);
    EXPECT_EQ(ModeOf(Directory().Path("share/Quillon")), 0700u);
  }
  FileLocation console;
  // Unlike the CLI lookup, this one reports a path without creating the directory.
  ASSERT_TRUE(FindConsoleDataDirectory(console));
  EXPECT_EQ(Str(console.TextRange()), Directory().Path("share/Quillon/Tessary Console"));
  EXPECT_FALSE(Exists(Directory().Path("share/Quillon/Tessary Console")));
}

TEST_F(DataDirectoryTest, APathThatIsNotUTF8IsRefusedNotTakenAsUnset) {
  const std::string named = Directory().Path("M\xFCller");
  ASSERT_EQ(::mkdir(named.c_str(), 0700), 0);
  // Latin-1 could decode the byte FC, yet the path is refused there too: the rule does not depend
  // on the locale.
  for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
    const ScopedConsoleCharset console(charset);
    ScopedEnvironment dataDirectory("OXL_DATADIR", named.c_str());
    try {
      FindCLIDataDirectory();
      ADD_FAILURE() << charset << ": taken";
    } catch (const CLIError& error) {
      EXPECT_EQ(Str(error.Message()), "The path in OXL_DATADIR is not UTF-8: it cannot be used.");
      EXPECT_EQ(error.ExitCode(), -1);
    }
  }
  EXPECT_FALSE(Exists(Default()));
}

TEST_F(DataDirectoryTest, AFileInTheWayFails) {
  ScopedEnvironment dataDirectory("OXL_DATADIR", nullptr);
  ASSERT_EQ(::mkdir(Directory().Path("share").c_str(), 0700), 0);
  WriteText(Directory().Path("share/Quillon"), "not a directory");
  EXPECT_THROW(FindCLIDataDirectory(), DebuggableException);
}

}  // namespace
