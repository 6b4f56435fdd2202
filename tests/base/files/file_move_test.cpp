/*
 * Moves real files in a temporary directory and checks what lands where, with which mode, and
 * which error names which path. The fixture hooks the sleep call, so a test can read the waits of
 * ForceMoveFile and change the disk during one of them, while injected rename faults stand for
 * failures of the system. Hook and faults reach beyond one test object, so TearDown puts both
 * back. The retry log given to ForceMoveFile collects its outcome as text.
 */
#include "base/files/file_move.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/base/files/file_test_support.h"
#include "tests/win32/private_mounts.h"
#include "tests/win32/temp_directory.h"
#include "win32/fault_injection.h"
#include "win32/move_file.h"
#include "win32/sleep.h"

namespace {

using WindowsPlatform::ForceMoveFile;
using WindowsPlatform::MoveFile;
using WindowsPlatform::MoveFileReplacing;
using WindowsPlatform::MoveFileReplacingChecked;

constexpr std::uint32_t kReplace = win32::MOVEFILE_REPLACE_EXISTING;

// Looks at the owner's write bit alone, so mode 0464 counts as read-only here. Reading the mode
// instead of opening the file gives the same answer for root.
bool IsWritable(const std::string& path) { return (ModeOf(path) & 0200) != 0; }

class RecordingLog : public FileRetryLog {
 public:
  void Recovered(const UTextRange<UTF8>& operation, const FileLocation&, const FileLocation&,
                 std::int32_t attempts) override {
    calls.push_back("Recovered " + StringOf(operation) + " " + std::to_string(attempts));
  }
  void GaveUp(const UTextRange<UTF8>& operation, const FileLocation&, const FileLocation&,
              std::int32_t attempts) override {
    calls.push_back("GaveUp " + StringOf(operation) + " " + std::to_string(attempts));
  }
  std::vector<std::string> calls;
};

class FileMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = win32::SetSleepHook([this](win32::DWORD ms) {
      // The wait is recorded before onWait runs, so the callback gets 1 for the first wait.
      // Clearing waits therefore starts its count again.
      waits.push_back(ms);
      if (onWait) onWait(waits.size());
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so it has to go before the fixture is destroyed.
    win32::SetSleepHook(previous_);
    win32::ClearFaults();
  }

  TempDirectory dir;
  std::vector<win32::DWORD> waits;
  std::function<void(std::size_t)> onWait;

 private:
  std::function<void(win32::DWORD)> previous_;
};

}  // namespace

TEST_F(FileMoveTest, ReadOnlyFilesAreMovedAndReplaced) {
  // A read-only source stays read-only where it lands.
  WriteText(dir.Path("ro"), "source");
  ::chmod(dir.Path("ro").c_str(), 0444);
  MoveFile(At(dir.Path("ro")), At(dir.Path("moved")), 0);
  EXPECT_FALSE(Exists(dir.Path("ro")));
  EXPECT_EQ(ReadText(dir.Path("moved")), "source");
  EXPECT_FALSE(IsWritable(dir.Path("moved")));

  // A read-only target is made writable and replaced; the moved file keeps
  // the source's attributes, read-only or not.
  struct Case {
    unsigned sourceMode;
    bool writableAfter;
  } cases[] = {{0444, false}, {0644, true}};
  for (const Case& c : cases) {
    // A round moves this file away, so the next one writes it anew. The target is made writable at
    // the end of a round because the 0444 case leaves it read-only, and the next write to it has
    // to get through.
    WriteText(dir.Path("from"), "new");
    ::chmod(dir.Path("from").c_str(), c.sourceMode);
    WriteText(dir.Path("to"), "old");
    ::chmod(dir.Path("to").c_str(), 0444);
    MoveFile(At(dir.Path("from")), At(dir.Path("to")), kReplace);
    EXPECT_FALSE(Exists(dir.Path("from")));
    EXPECT_EQ(ReadText(dir.Path("to")), "new");
    EXPECT_EQ(IsWritable(dir.Path("to")), c.writableAfter) << c.sourceMode;
    ::chmod(dir.Path("to").c_str(), 0644);
  }
}

TEST_F(FileMoveTest, RefusalsNameTheirLocation) {
  WriteText(dir.Path("file"), "f");
  WriteText(dir.Path("other"), "o");
  std::filesystem::create_directory(dir.Path("sub"));
  std::filesystem::create_directory(dir.Path("sub2"));
  const std::string file = dir.Path("file");
  struct Case {
    std::string from;
    std::string to;
    std::uint32_t flags;
    // The path names the side at fault: the target for FileFoundError, whichever side is the
    // directory for DirectoryFoundError. FileMoveError carries the source, even in the last row,
    // where code 3 is about the target's missing directory.
    ExpectedFileError error;
  } cases[] = {
      {dir.Path("missing"), dir.Path("x"), kReplace, {"class FileNotFoundError", 2, dir.Path("missing")}},
      {"", dir.Path("x"), kReplace, {"class FileNotFoundError", 2, ""}},
      {file, "", kReplace, {"class EmptyFileLocationError", 0, ""}},
      {file, dir.Path("other"), 0, {"class FileFoundError", 0, dir.Path("other")}},
      {file, dir.Path("sub"), kReplace, {"class DirectoryFoundError", 0, dir.Path("sub")}},
      {dir.Path("sub"), file, kReplace, {"class DirectoryFoundError", 0, dir.Path("sub")}},
      // Two directories pass the checks; the system refuses to replace one.
      {dir.Path("sub"), dir.Path("sub2"), kReplace, {"class FileMoveError", 5, dir.Path("sub")}},
      {file, dir.Path("none/x"), kReplace, {"class FileMoveError", 3, file}},
  };
  for (const Case& c : cases) {
    ExpectFileError([&] { MoveFile(At(c.from), At(c.to), c.flags); }, c.error, c.from + " -> " + c.to);
  }
  EXPECT_EQ(ReadText(file), "f");
  EXPECT_EQ(ReadText(dir.Path("other")), "o");

  ExpectFileError([&] { MoveFileReplacing(At(dir.Path("missing")), At(file)); },
                  {"class FileNotFoundError", 2, dir.Path("missing")});
  // An empty source is EmptyFileLocationError here, while MoveFile reports it as FileNotFoundError
  // with code 2 in the table above.
  ExpectFileError([&] { MoveFileReplacingChecked(At(""), At(file)); },
                  {"class EmptyFileLocationError", 0, ""});
  MoveFileReplacingChecked(At(file), At(dir.Path("other")));
  EXPECT_EQ(ReadText(dir.Path("other")), "f");
}

TEST_F(FileMoveTest, FailedReplaceLeavesTheTargetWritable) {
  WriteText(dir.Path("from"), "new");
  WriteText(dir.Path("to"), "old");
  ::chmod(dir.Path("to").c_str(), 0444);
  // The fault is armed after the files are written, so it is the move's own rename that fails. By
  // then the target has been made writable, and the failed move does not set it back to 0444; its
  // old contents stay.
  win32::InjectFault(win32::FaultPoint::Rename, EIO);
  try {
    MoveFile(At(dir.Path("from")), At(dir.Path("to")), kReplace);
    ADD_FAILURE() << "no FileMoveError";
  } catch (const FileMoveError& error) {
    EXPECT_EQ(StringOf(error.Path()), dir.Path("from"));
    EXPECT_EQ(StringOf(error.SecondPath()), dir.Path("to"));
  }
  EXPECT_EQ(ReadText(dir.Path("to")), "old");
  EXPECT_TRUE(IsWritable(dir.Path("to")));
}

TEST_F(FileMoveTest, ForceMoveRetriesUntilTheSourceAppearsOrGivesUp) {
  RecordingLog log;
  // An empty target cannot be mended by waiting.
  EXPECT_THROW(ForceMoveFile(At(dir.Path("a")), At(""), log), EmptyFileLocationError);
  // The source "a" is missing as well, yet nothing was retried: the empty target decides first.
  EXPECT_TRUE(waits.empty());

  // A missing source: nine attempts, eight waits, the ninth error.
  ExpectFileError([&] { ForceMoveFile(At(dir.Path("a")), At(dir.Path("b")), log); },
                  {"class FileNotFoundError", 2, dir.Path("a")});
  // Each wait doubles the one before, from 40 to 40 * 128 = 5120 ms, 10200 ms in all, and none
  // follows the last attempt.
  EXPECT_EQ(waits, (std::vector<win32::DWORD>{40, 80, 160, 320, 640, 1280, 2560, 5120}));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"GaveUp ForceMoveFile 9"}));

  // The source appears during the second wait: the third attempt moves it.
  waits.clear();
  log.calls.clear();
  onWait = [&](std::size_t count) {
    // Attempts one and two find no source and are followed by waits of 40 and 80 ms. The file is
    // there before the third attempt, which also replaces "old".
    if (count == 2) WriteText(dir.Path("a"), "late");
  };
  WriteText(dir.Path("b"), "old");
  ForceMoveFile(At(dir.Path("a")), At(dir.Path("b")), log);
  EXPECT_EQ(ReadText(dir.Path("b")), "late");
  EXPECT_EQ(waits, (std::vector<win32::DWORD>{40, 80}));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Recovered ForceMoveFile 3"}));

  // A move that fails once for another reason (the system's rename).
  waits.clear();
  log.calls.clear();
  onWait = nullptr;
  WriteText(dir.Path("c"), "c");
  win32::InjectFault(win32::FaultPoint::Rename, EBUSY);
  ForceMoveFile(At(dir.Path("c")), At(dir.Path("b")), log);
  EXPECT_EQ(ReadText(dir.Path("b")), "c");
  EXPECT_EQ(log.calls, (std::vector<std::string>{"Recovered ForceMoveFile 2"}));
}

// A symbolic link replaced or moved is the link itself: the file it names
// keeps its contents and mode. A link is never moved onto the file it names.
TEST_F(FileMoveTest, LinksAreMovedAndReplacedThemselves) {
  WriteText(dir.Path("ro"), "named");
  ::chmod(dir.Path("ro").c_str(), 0464);  // read-only, yet writable for the group
  const std::string link = dir.Path("link");
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    std::string linkAfter;  // where the link to "ro" is afterwards
  } cases[] = {
      {"a file replacing a link", dir.Path("file"), link, ""},
      {"a link moved", link, dir.Path("moved"), dir.Path("moved")},
      {"a link replacing a file", link, dir.Path("file"), dir.Path("file")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first row moves this file onto the link, so the next rows need a new one. The link is
    // likewise removed and made again in each round.
    WriteText(dir.Path("file"), "file");
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink("ro", link.c_str()), 0);
    MoveFileReplacingChecked(At(c.from), At(c.to));
    EXPECT_FALSE(Exists(c.from));
    if (c.linkAfter.empty()) {
      EXPECT_EQ(ReadText(c.to), "file");
    } else {
      // Reading the path would follow the link and show the named file; read_symlink looks at the
      // link itself and fails when it is none.
      EXPECT_EQ(std::filesystem::read_symlink(c.linkAfter), "ro");
    }
    EXPECT_EQ(ReadText(dir.Path("ro")), "named");
    // chmod follows links, so making a linked target writable through its path would change this
    // mode.
    EXPECT_EQ(ModeOf(dir.Path("ro")), 0464u);
    ::unlink(c.linkAfter.c_str());
  }

  ::chmod(dir.Path("ro").c_str(), 0644);
  ASSERT_EQ(::symlink("ro", link.c_str()), 0);
  // A plain rename would put the link in the place of "ro", leaving a link that names itself and
  // losing the data.
  ExpectFileError([&] { MoveFileReplacingChecked(At(link), At(dir.Path("ro"))); },
                  {"class FileMoveError", 5, link});
  EXPECT_EQ(std::filesystem::read_symlink(link), "ro");
  EXPECT_EQ(ReadText(dir.Path("ro")), "named");
}

// The file seen again through a bind mount is the source's own entry: the
// move changes nothing, and the forced move does not retry. A file mounted
// alone at a second place keeps its one name: the move is refused (the
// forced one after its retries), and the file stays where it was.
TEST_F(FileMoveTest, ForcedMoveOntoItselfThroughABindMount) {
  const std::string seen = dir.Path("seen");
  const std::string again = dir.Path("again");
  const std::string alone = dir.Path("alone");
  const std::string mounted = dir.Path("mounted");  // alone/m mounted here
  std::filesystem::create_directory(seen);
  std::filesystem::create_directory(again);
  std::filesystem::create_directory(alone);
  WriteText(alone + "/m", "data");
  // A file can be bind-mounted only over something that exists. While the mount lasts, this text
  // is hidden behind that of alone/m.
  WriteText(mounted, "under");
  const MountedRun run = RunWithMounts({{seen, again}, {alone + "/m", mounted}}, [&] {
    WriteText(seen + "/f", "data");
    RecordingLog log;
    // Both paths lead to one directory entry, so a move that removed its source would remove the
    // target too.
    ForceMoveFile(At(seen + "/f"), At(again + "/f"), log);
    EXPECT_EQ(ReadText(seen + "/f"), "data");
    EXPECT_TRUE(log.calls.empty());
    MoveFileReplacingChecked(At(again + "/f"), At(seen + "/f"));
    EXPECT_EQ(ReadText(seen + "/f"), "data");

    const std::string file = alone + "/m";
    ExpectFileError([&] { ForceMoveFile(At(file), At(mounted), log); },
                    {"class FileMoveError", 5, file}, "forced");
    EXPECT_EQ(log.calls, std::vector<std::string>{"GaveUp ForceMoveFile 9"});
    ExpectFileError([&] { MoveFileReplacingChecked(At(file), At(mounted)); },
                    {"class FileMoveError", 5, file}, "checked");
    ExpectFileError([&] { MoveFile(At(mounted), At(file), kReplace); },
                    {"class FileMoveError", 5, mounted}, "from the mount");
    EXPECT_EQ(ReadText(file), "data");
    EXPECT_EQ(ReadText(mounted), "data");
  });
  if (run == MountedRun::CannotMount) {
    GTEST_SKIP() << "needs root: a bind mount in a mount namespace of the test's own";
  }
  EXPECT_EQ(run, MountedRun::Passed) << "the child's failures are printed above";
  EXPECT_EQ(ReadText(alone + "/m"), "data");
  // Outside the mount namespace the covered file shows again, untouched by the moves.
  EXPECT_EQ(ReadText(mounted), "under");
}
