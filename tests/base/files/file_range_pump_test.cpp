#include "base/files/file_range_pump.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/file_reading_loop.h"
#include "base/files/file_reading_path.h"
#include "tests/base/files/file_test_support.h"
#include "tests/base/pipeline/pipeline_test_support.h"
#include "tests/win32/temp_directory.h"

namespace {

class FileRangePumpTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteText(dir.Path("ten"), "0123456789"); }
  TempDirectory dir;
};

}  // namespace

// A range the file holds arrives whole between Begin and End; one it does
// not hold fails with the reading loop's error, never as a short success.
TEST_F(FileRangePumpTest, TheRangeIsWholeOrAnError) {
  struct Case {
    std::uint64_t begin;
    std::uint64_t end;
    std::string bytes;  // what arrives before End or the error
    bool whole;
  } cases[] = {
      {0, 10, "0123456789", true},
      {4, 10, "456789", true},
      {4, 4, "", true},
      {7, 3, "", true},  // an end before the begin is an empty range
      {4, 100, "456789", false},
      {9, 11, "9", false},
      {10, 11, "", false},
      {12, 20, "", false},  // begins beyond the end
  };
  for (const Case& c : cases) {
    const std::string context = std::to_string(c.begin) + "-" + std::to_string(c.end);
    RecordingReceiver receiver;
    bool failed = false;
    try {
      PumpFileRange(At(dir.Path("ten")), receiver, c.begin, c.end);
    } catch (const FileReadingLoopEndOfFileError&) {
      failed = true;
    }
    EXPECT_EQ(failed, !c.whole) << context;
    EXPECT_EQ(receiver.bytes, c.bytes) << context;
    ASSERT_FALSE(receiver.events.empty()) << context;
    EXPECT_EQ(receiver.events.front(), "Begin") << context;
    EXPECT_EQ(receiver.events.back() == "End", c.whole) << context;
  }
}

TEST_F(FileRangePumpTest, ChunksOfAtMost4096BytesWithProgress) {
  std::string data(10000, '\0');
  for (std::size_t i = 0; i != data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  WriteText(dir.Path("big"), data);
  RecordingReceiver receiver;
  std::vector<std::uint64_t> progress;
  PumpFileRange(At(dir.Path("big")), receiver, 1, 9001,
                [&](std::uint64_t sent) { progress.push_back(sent); });
  const std::vector<std::string> events = {"Begin", "Receive 4096", "Receive 4096", "Receive 808",
                                           "End"};
  EXPECT_EQ(receiver.events, events);
  EXPECT_EQ(receiver.bytes, data.substr(1, 9000));
  EXPECT_EQ(progress, (std::vector<std::uint64_t>{4096, 8192, 9000}));
}

// Over an open file, the bytes come from that file: not from another one that
// the name leads to by now, and not from a file that a name cut shorter.
TEST_F(FileRangePumpTest, AnOpenFileIsReadWhateverItsNameLeadsTo) {
  WindowsPlatform::FileReadingPath path(At(dir.Path("ten")), false);
  WriteText(dir.Path("new"), "abcdefghij");
  std::filesystem::rename(dir.Path("new"), dir.Path("ten"));
  for (int pass = 0; pass != 2; ++pass) {  // each pump reads from its own position
    RecordingReceiver receiver;
    PumpFileRange(path, receiver, 2, 6);
    EXPECT_EQ(receiver.bytes, "2345") << pass;
  }
  RecordingReceiver byName;
  PumpFileRange(At(dir.Path("ten")), byName, 2, 6);
  EXPECT_EQ(byName.bytes, "cdef");

  // A file cut shorter while it is open: the range it no longer holds is an
  // error.
  WindowsPlatform::FileReadingPath cut(At(dir.Path("ten")), false);
  std::filesystem::resize_file(dir.Path("ten"), 3);
  RecordingReceiver receiver;
  EXPECT_THROW(PumpFileRange(cut, receiver, 0, 4), FileReadingLoopEndOfFileError);
  EXPECT_EQ(receiver.bytes, "abc");
}
