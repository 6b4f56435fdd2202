// The session cache on disk, and the output file's refused creation.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "cli/cli_configuration.h"
#include "cli/cli_error.h"
#include "cli/data_directory.h"
#include "cli/output_file.h"
#include "base/pipeline/const_data_reader.h"
#include "base/json/json_errors.h"
#include "win32/fault_injection.h"
#include "base/files/file_io_error.h"
#include "tests/cli/cli_test_support.h"

namespace {

class SessionCacheTest : public CLITest {
 protected:
  // Faults are armed through free functions and not held by the fixture, so they are cleared on
  // both sides of a test; one left armed could hit the next test's file operations.
  void SetUp() override { win32::ClearFaults(); }
  void TearDown() override { win32::ClearFaults(); }

  std::string CachePath() const { return Str(CLIDataDirectory().TextRange()) + "/cli.config"; }

  // Reads into a fresh configuration, so nothing from an earlier load can make a check pass.
  // Exceptions from the read reach the caller.
  CLIConfiguration Load() {
    CLIConfiguration configuration;
    LoadCLIConfiguration(configuration, false);
    return configuration;
  }
};

TEST_F(SessionCacheTest, SavedSessionReadsBackAndIsNotInClear) {
  auto token = std::make_unique<SessionToken>(UTextRange<UTF8>("the-token-text"));
  SaveCLIConfiguration(CLIConfiguration(UTextRange<UTF8>("srv:1"), UTextRange<UTF8>("u"), token));
  const std::string text = ReadText(CachePath());
  // rfind at position 0 is a prefix test: host and user stay readable, and the session text starts
  // right after the quote.
  EXPECT_EQ(text.rfind(R"({"host":"srv:1","user":"u","session":")", 0), 0u) << text;
  EXPECT_EQ(text.find("the-token-text"), std::string::npos);
  const CLIConfiguration loaded = Load();
  ASSERT_TRUE(loaded.HasSessionToken());
  EXPECT_EQ(Str(loaded.session->Text().Text()), "the-token-text");

  SaveCLIConfiguration(CLIConfiguration(UTextRange<UTF8>("h"), UTextRange<UTF8>("u")));
  // Without a token the field is written as null, not left out, because a file that lacks it is
  // refused on reading.
  EXPECT_EQ(ReadText(CachePath()), R"({"host":"h","user":"u","session":null})");
  EXPECT_FALSE(Load().HasSessionToken());
}

TEST_F(SessionCacheTest, FilesWrittenElsewhere) {
  Load();  // makes the data directory
  // Field order does not matter, the unknown "x" is passed over, and a session stored as plain
  // text is taken as it stands.
  WriteText(CachePath(), R"({"x":1,"session":"clear","user":"u","host":"h"})");
  CLIConfiguration loaded = Load();
  EXPECT_EQ(Str(loaded.host), "h");
  ASSERT_TRUE(loaded.HasSessionToken());
  EXPECT_EQ(Str(loaded.session->Text().Text()), "clear");

  WriteText(CachePath(), R"({"host":"h","user":"u"})");
  EXPECT_THROW(Load(), NoSuchJSONValue);
  WriteText(CachePath(), R"({"host":"h","user":1,"session":null})");
  EXPECT_THROW(Load(), JSONValueFieldTypeMismatch);
  // A session text of 129 characters is refused with an error of its own, not cut short.
  WriteText(CachePath(), R"({"host":"h","user":"u","session":")" + std::string(129, 'x') + "\"}");
  EXPECT_THROW(Load(), InvalidSessionToken);
}

TEST_F(SessionCacheTest, RefusedWritesPassOut) {
  // Runs before the fault is armed, so that only the save meets it.
  Load();
  win32::InjectFault(win32::FaultPoint::Rename, EACCES);
  EXPECT_THROW(SaveCLIConfiguration(CLIConfiguration(UTextRange<UTF8>("h"), UTextRange<UTF8>("u"))),
               FileIOError);
}

TEST_F(SessionCacheTest, ARefusedOutputFileIsExitSeven) {
  const std::string path = Directory().Path("out.txt");
  // Creating, writing and renaming fail in turn, and the caller sees the same message and exit
  // code 7 for each.
  for (auto point : {win32::FaultPoint::CreateFile, win32::FaultPoint::Write,
                     win32::FaultPoint::Rename}) {
    win32::InjectFault(point, EACCES);
    ConstDataReader body(UTextRange<UTF8>("body"));
    try {
      WriteOutputFile(UTextRange<UTF8>(std::string_view(path)), body);
      ADD_FAILURE() << "no error for point " << static_cast<int>(point);
    } catch (const CLIError& error) {
      EXPECT_EQ(error.ExitCode(), 7);
      EXPECT_EQ(Str(error.Message()), "Failed to output the response to the specified output file.");
    }
    EXPECT_EQ(ReadText(path), "");  // nothing was made
    // Cleared inside the loop so that the next point is tried alone.
    win32::ClearFaults();
  }
}

}  // namespace
