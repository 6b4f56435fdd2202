/*
 * Exercises ReplaceWholeFileW on real files in a temporary directory: what a write leaves under
 * the name, which targets it refuses, what survives a failure, and which leftover copies it
 * removes. The fixture gives each test its own directory, and the tests count its entries to catch
 * a temporary file left behind. Injected faults are state outside the fixture, so they are cleared
 * after each test.
 */
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"
#include "win32/atomic_file.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/file_handle.h"
#include "win32/last_error.h"

using namespace win32;

namespace {

class AtomicFile : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a fault still set cannot reach the next test.
  void TearDown() override { ClearFaults(); }

  BOOL Replace(const std::string& name, const std::string& text) {
    return ReplaceWholeFileW(dir.Wide(name).c_str(), text.data(), text.size());
  }
  // Counts the top level only, dot files included, so a forgotten ".state.oxl-temp-" copy shows
  // up; a link or a directory counts as one.
  long EntryCount() const {
    return std::distance(std::filesystem::directory_iterator(dir.Path()),
                         std::filesystem::directory_iterator());
  }
  TempDirectory dir;
};

}  // namespace

TEST_F(AtomicFile, ReplacesOrCreatesAPrivateFile) {
  WriteText(dir.Path("state"), "old contents, longer than the new");
  // Wider than the 0600 expected later, so a mode copied from the old file would show.
  ASSERT_EQ(::chmod(dir.Path("state").c_str(), 0644), 0);
  struct stat before;
  ASSERT_EQ(::stat(dir.Path("state").c_str(), &before), 0);
  EXPECT_TRUE(Replace("state", "new"));
  EXPECT_EQ(ReadText(dir.Path("state")), "new");
  EXPECT_EQ(ModeOf(dir.Path("state")), 0600u);
  struct stat after;
  ASSERT_EQ(::stat(dir.Path("state").c_str(), &after), 0);
  // The copy exists while the old file still holds its inode, so the two numbers must differ;
  // writing in place would keep the number.
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name

  EXPECT_TRUE(Replace("fresh", ""));
  EXPECT_EQ(ReadText(dir.Path("fresh")), "");
  EXPECT_EQ(ModeOf(dir.Path("fresh")), 0600u);
  EXPECT_EQ(EntryCount(), 2);  // no temporary file left
}

TEST_F(AtomicFile, RefusalsLeaveEverythingAsItWas) {
  WriteText(dir.Path("target"), "target");
  ASSERT_EQ(::symlink(dir.Path("target").c_str(), dir.Path("link").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  WriteText(dir.Path("ro"), "ro");
  // A rename needs write permission on the directory, not on the file it replaces, so this refusal
  // has to come from a check of the target itself.
  ASSERT_EQ(::chmod(dir.Path("ro").c_str(), 0444), 0);
  struct Row {
    std::u16string path;
    DWORD code;
  } rows[] = {
      {dir.Wide("link"), ERROR_ACCESS_DENIED},  // a symbolic link is never followed nor replaced
      {dir.Wide("sub"), ERROR_ACCESS_DENIED},
      {dir.Wide("ro"), ERROR_ACCESS_DENIED},
      {dir.Wide("missing/x"), ERROR_PATH_NOT_FOUND},
      {u"C:\\state", ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\state", ERROR_BAD_NETPATH},
  };
  for (const Row& row : rows) {
    SetLastError(0);
    EXPECT_FALSE(ReplaceWholeFileW(row.path.c_str(), "x", 1));
    EXPECT_EQ(GetLastError(), row.code);
  }
  struct stat link;
  ASSERT_EQ(::lstat(dir.Path("link").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(ReadText(dir.Path("target")), "target");
  EXPECT_EQ(ReadText(dir.Path("ro")), "ro");
  // The target, the link, the folder and the read-only file: no refusal left a copy, and "missing"
  // was not created.
  EXPECT_EQ(EntryCount(), 4);
}

TEST_F(AtomicFile, FailuresKeepTheOldFile) {
  WriteText(dir.Path("state"), "old");
  struct Row {
    FaultPoint point;
    int error;
    DWORD code;
  } rows[] = {
      {FaultPoint::Write, ENOSPC, ERROR_DISK_FULL},
      {FaultPoint::Write, EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
      {FaultPoint::Rename, EIO, ERROR_GEN_FAILURE},
  };
  for (const Row& row : rows) {
    // Set anew for each row; the Rename row fails after the copy is written, so the count of one
    // shows that the copy is removed then too.
    InjectFault(row.point, row.error);
    EXPECT_FALSE(Replace("state", "new"));
    EXPECT_EQ(GetLastError(), row.code);
    EXPECT_EQ(ReadText(dir.Path("state")), "old");
    EXPECT_EQ(EntryCount(), 1);
  }

  // A handle that shares no writing holds the file as a write open would find it.
  HANDLE reader = CreateFileW(dir.Wide("state").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(Replace("state", "new"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(reader);
  EXPECT_TRUE(Replace("state", "new"));
}

TEST_F(AtomicFile, AWriteRemovesTheTemporaryFilesNoLiveWriterHolds) {
  // Writers killed before the rename left their copies; a live writer holds
  // its copy locked (here the test holds it); other names are no copies,
  // such as the user's backup beside the file.
  const char* stale[] = {".state.oxl-temp-a1b2c3d4", ".state.oxl-temp-zzzzzzzz"};
  // In order: a locked copy, a name without the marker, another without it, a suffix of seven
  // characters instead of eight, another file's copy, and a name without the leading dot.
  const char* kept[] = {".state.oxl-temp-live9999", ".state.backup", ".state.a1B2c3",
                        ".state.oxl-temp-a1b2c3d", ".other.oxl-temp-a1b2c3d4",
                        "state.oxl-temp-a1b2c3d4"};
  for (const char* name : stale) WriteText(dir.Path(name), "stale");
  for (const char* name : kept) WriteText(dir.Path(name), "keep");
  const int live = ::open(dir.Path(".state.oxl-temp-live9999").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // flock belongs to the open file description, so this lock conflicts with a descriptor the write
  // opens itself, even within one process.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  EXPECT_TRUE(Replace("state", "new"));
  EXPECT_EQ(ReadText(dir.Path("state")), "new");
  for (const char* name : stale) EXPECT_FALSE(std::filesystem::exists(dir.Path(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(dir.Path(name))) << name;

  // Once its writer is gone, the next write removes it too.
  ::close(live);
  // Closing the only descriptor released the lock, which makes the copy a leftover.
  EXPECT_TRUE(Replace("state", "newer"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path(".state.oxl-temp-live9999")));
  EXPECT_TRUE(std::filesystem::exists(dir.Path(".state.backup")));
}

TEST_F(AtomicFile, ConcurrentWritersNeverRemoveEachOthersCopies) {
  // Each write removes what it takes for leftovers; one that took a live
  // writer's copy would make that writer's rename fail.
  constexpr int kWriters = 4;
  constexpr int kWrites = 50;
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string text = "writer " + std::to_string(w);
      for (int i = 0; i < kWrites; ++i) {
        if (!Replace("state", text)) ++failures;
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  // rfind from position 0 tests the prefix only, as any of the writers may have been the last.
  EXPECT_EQ(ReadText(dir.Path("state")).rfind("writer ", 0), 0u);
  EXPECT_EQ(EntryCount(), 1);
}
