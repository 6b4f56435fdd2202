/*
 * Exercises the Win32-style file calls on real files: a test stages its scene with POSIX calls,
 * acts through the wide-character calls, then checks the result, the last error and what is left
 * on disk. Most tests are driven by tables, and a row may rely on the state its predecessors left,
 * so row order can matter. The paths a scene needs come in pairs from one directory object, Path()
 * for the POSIX side and Wide() for the calls under test. Conditions that are hard to stage, such
 * as a cross-device rename or a full disk, are armed as faults, which the fixture clears after
 * each test. The last two fixture-free tests cover the sleep hook and the error texts.
 */
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/file_system.h"
#include "win32/format_message.h"
#include "win32/last_error.h"
#include "win32/move_file.h"
#include "win32/sleep.h"
#include "win32/temp_file_name.h"

using namespace win32;

namespace {

// GoogleTest builds a new fixture object for each test, so files never carry over from one to the
// next. Armed faults live outside the object, and some actions capture the test's locals and
// fixture by reference, so they must be cleared before the object is destroyed.
class FileSystem : public ::testing::Test {
 protected:
  void TearDown() override { ClearFaults(); }
  TempDirectory dir;
};

// Cuts each UTF-16 unit to one char and stops at the terminating zero, so the argument must be
// non-null and terminated.
std::string Narrow(const WCHAR* wide) {
  std::string text;
  for (; *wide != 0; ++wide) text += static_cast<char>(*wide);  // ASCII in these tests
  return text;
}

}  // namespace

TEST_F(FileSystem, AttributesAndDirectories) {
  WriteText(dir.Path("file"), "x");
  // Code 2 is a missing last component under a good parent. Code 3 means the parent itself is
  // unusable, either missing or, as in "file/x", not a directory.
  struct Row {
    const char* name;
    DWORD attributes;
    DWORD code;
  } rows[] = {
      {"", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"file", FILE_ATTRIBUTE_NORMAL, 0},
      {"missing", INVALID_FILE_ATTRIBUTES, 2},
      {"missing/x", INVALID_FILE_ATTRIBUTES, 3},
      {"file/x", INVALID_FILE_ATTRIBUTES, 3},
  };
  for (const Row& row : rows) {
    // Resetting first keeps the previous row's code from satisfying this one, and shows that a
    // successful call leaves the last error at 0.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(dir.Wide(row.name).c_str()), row.attributes) << row.name;
    EXPECT_EQ(GetLastError(), row.code) << row.name;
  }
  EXPECT_FALSE(SetFileAttributesW(dir.Wide("missing").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(CreateDirectoryW(dir.Wide("sub").c_str(), nullptr));
  EXPECT_EQ(GetFileAttributesW(dir.Wide("sub").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // Code 183 depends only on the name being taken: a plain file in the way gives the same answer
  // as a directory.
  struct Failure {
    const char* name;
    DWORD code;
  } failures[] = {{"sub", 183}, {"file", 183}, {"missing/sub", 3}, {"file/sub", 3}};
  for (const Failure& failure : failures) {
    EXPECT_FALSE(CreateDirectoryW(dir.Wide(failure.name).c_str(), nullptr)) << failure.name;
    EXPECT_EQ(GetLastError(), failure.code) << failure.name;
  }
}

// The entry itself, a symbolic link not followed: a link has no read-only
// attribute of its own and is found when it names nothing.
TEST_F(FileSystem, EntryAttributes) {
  WriteText(dir.Path("ro"), "x");
  // Without any write bit the file reads back as FILE_ATTRIBUTE_READONLY.
  ASSERT_EQ(::chmod(dir.Path("ro").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  // The link texts are relative, so they resolve in the directory that holds the links. symlink()
  // does not check its target, which is how "to-missing" can exist.
  for (const char* name : {"ro", "sub", "missing"}) {
    ASSERT_EQ(::symlink(name, dir.Path(std::string("to-") + name).c_str()), 0);
  }
  // "to-sub" carries the directory bit as well as the reparse bit, so that one property of the
  // target does show through the link, while the read-only state of "ro" does not show through
  // "to-ro".
  struct Row {
    const char* name;
    DWORD attributes;
    DWORD code;
  } rows[] = {
      {"ro", FILE_ATTRIBUTE_READONLY, 0},
      {"sub", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"to-ro", FILE_ATTRIBUTE_REPARSE_POINT, 0},
      {"to-sub", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 0},
      {"to-missing", FILE_ATTRIBUTE_REPARSE_POINT, 0},
      {"missing", INVALID_FILE_ATTRIBUTES, 2},
      {"missing/x", INVALID_FILE_ATTRIBUTES, 3},
  };
  for (const Row& row : rows) {
    SetLastError(0);
    EXPECT_EQ(GetEntryAttributesW(dir.Wide(row.name).c_str()), row.attributes) << row.name;
    EXPECT_EQ(GetLastError(), row.code) << row.name;
  }
}

TEST_F(FileSystem, DeleteFile) {
  WriteText(dir.Path("file"), "x");
  WriteText(dir.Path("target"), "kept");
  WriteText(dir.Path("ro"), "x");
  ASSERT_EQ(::chmod(dir.Path("ro").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(dir.Path("target").c_str(), dir.Path("link").c_str()), 0);
  // Code 5 is a refusal of an entry that exists: a directory, or a file without write permission.
  struct Row {
    const char* name;
    BOOL deleted;
    DWORD code;
  } rows[] = {
      {"file", TRUE, 0},
      {"link", TRUE, 0},  // the link goes, its target stays
      {"missing", FALSE, 2},
      {"missing/x", FALSE, 3},
      {"sub", FALSE, 5},
      {"ro", FALSE, 5},
  };
  for (const Row& row : rows) {
    SetLastError(0);
    EXPECT_EQ(DeleteFileW(dir.Wide(row.name).c_str()), row.deleted) << row.name;
    EXPECT_EQ(GetLastError(), row.code) << row.name;
    // Only a refusal with code 5 leaves something behind. For "sub" this gives true and true; for
    // "missing" nothing was deleted either, but code 2 makes the expectation false.
    EXPECT_EQ(Exists(dir.Path(row.name)), !row.deleted && row.code == 5) << row.name;
  }
  // Had the deletion followed "link", this text would be gone.
  EXPECT_EQ(ReadText(dir.Path("target")), "kept");
}

TEST_F(FileSystem, MoveWithAndWithoutReplacing) {
  struct Row {
    const char* what;
    bool targetExists;
    DWORD flags;
    BOOL moved;
    DWORD code;
  } rows[] = {
      {"onto nothing", false, 0, TRUE, 0},
      {"onto a file without replacing", true, 0, FALSE, 183},
      {"onto a file replacing", true, MOVEFILE_REPLACE_EXISTING, TRUE, 0},
      {"onto nothing replacing", false, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED, TRUE, 0},
      {"write through", true, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, TRUE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both names are staged again for each row, because a successful move uses up "from" and
    // leaves its content in "to".
    WriteText(dir.Path("from"), "new");
    ::unlink(dir.Path("to").c_str());
    if (row.targetExists) WriteText(dir.Path("to"), "old");
    SetLastError(0);
    EXPECT_EQ(MoveFileExW(dir.Wide("from").c_str(), dir.Wide("to").c_str(), row.flags), row.moved);
    EXPECT_EQ(GetLastError(), row.code);
    EXPECT_EQ(Exists(dir.Path("from")), !row.moved);
    // The content tells a real replacement from a mere success code: "new" after a move, "old"
    // where the refusal had to leave the target untouched.
    EXPECT_EQ(ReadText(dir.Path("to")), row.moved ? "new" : row.targetExists ? "old" : "");
  }
}

TEST_F(FileSystem, MoveRefusals) {
  WriteText(dir.Path("from"), "data");
  WriteText(dir.Path("ro"), "x");
  ASSERT_EQ(::chmod(dir.Path("ro").c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.Path("empty").c_str(), 0755), 0);
  // Replacing is allowed throughout, so no refusal below can be put down to a missing flag;
  // without it an existing target would already fail with 183.
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;
  struct Row {
    const char* from;
    const char* to;
    DWORD code;
  } rows[] = {
      {"missing", "x", 2},
      {"nodir/missing", "x", 3},
      {"from", "nodir/x", 3},
      {"from", "ro", 5},      // a read-only target is not replaced, even by root
      {"from", "sub", 5},     // nor is a directory
      {"sub", "empty", 5},    // nor anything by a directory
      {"from", "C:\\x", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << " -> " << row.to);
    // A drive path is passed as it stands instead of being placed under the test directory. Index
    // 1 is readable for a one-letter name like "x", where it is the terminator, but an entry in
    // this column must not be empty.
    const std::u16string to = row.to[1] == ':' ? TempDirectory::Widen(row.to) : dir.Wide(row.to);
    EXPECT_FALSE(MoveFileExW(dir.Wide(row.from).c_str(), to.c_str(), kReplace));
    EXPECT_EQ(GetLastError(), row.code);
  }
  // After all the refusals the source is still there and complete, which the moves below depend
  // on.
  EXPECT_EQ(ReadText(dir.Path("from")), "data");
  EXPECT_EQ(ReadText(dir.Path("ro")), "x");

  // Cleared first, the read-only target is replaced.
  ASSERT_TRUE(SetFileAttributesW(dir.Wide("ro").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(MoveFileExW(dir.Wide("from").c_str(), dir.Wide("ro").c_str(), kReplace));
  EXPECT_EQ(ReadText(dir.Path("ro")), "data");
  // A directory moves when nothing is replaced.
  EXPECT_TRUE(MoveFileExW(dir.Wide("sub").c_str(), dir.Wide("moved").c_str(), 0));
  EXPECT_EQ(GetFileAttributesW(dir.Wide("moved").c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

// Read-only protects a file from being deleted or replaced, not from being renamed, and the
// attribute travels with it.
TEST_F(FileSystem, MoveKeepsReadOnlyAndRespectsSharing) {
  WriteText(dir.Path("ro"), "x");
  ASSERT_EQ(::chmod(dir.Path("ro").c_str(), 0444), 0);
  EXPECT_TRUE(MoveFileExW(dir.Wide("ro").c_str(), dir.Wide("ro2").c_str(), 0));
  EXPECT_EQ(GetFileAttributesW(dir.Wide("ro2").c_str()), FILE_ATTRIBUTE_READONLY);

  WriteText(dir.Path("held"), "h");
  WriteText(dir.Path("target"), "t");
  // The source is held open in one pass and the target in the other. The handle shares reading
  // only, so either one blocks the move.
  for (const char* name : {"held", "target"}) {
    SCOPED_TRACE(name);
    HANDLE file = CreateFileW(dir.Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileExW(dir.Wide("held").c_str(), dir.Wide("target").c_str(),
                             MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Closing here leaves just one file held per pass, and none when the final move has to
    // succeed.
    CloseHandle(file);
  }
  EXPECT_TRUE(MoveFileExW(dir.Wide("held").c_str(), dir.Wide("target").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
}

TEST_F(FileSystem, MoveAcrossDevicesCopiesOnlyWhenAllowed) {
  WriteText(dir.Path("from"), "payload");
  ASSERT_EQ(::chmod(dir.Path("from").c_str(), 0640), 0);
  WriteText(dir.Path("to"), "old");
  // Makes the rename report EXDEV, as it would between two file systems, though both paths lie in
  // one directory.
  InjectFault(FaultPoint::Rename, EXDEV);
  EXPECT_FALSE(MoveFileExW(dir.Wide("from").c_str(), dir.Wide("to").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);

  // The order matters: the first row is refused and leaves both files in place, and the second
  // then consumes "from".
  struct Row {
    DWORD flags;
    BOOL moved;
    DWORD code;
  } rows[] = {
      {MOVEFILE_COPY_ALLOWED, FALSE, 183},  // the copy never replaces without the flag
      {MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, TRUE, 0},
  };
  for (const Row& row : rows) {
    InjectFault(FaultPoint::Rename, EXDEV);
    SetLastError(0);
    EXPECT_EQ(MoveFileExW(dir.Wide("from").c_str(), dir.Wide("to").c_str(), row.flags), row.moved);
    EXPECT_EQ(GetLastError(), row.code);
  }
  EXPECT_FALSE(Exists(dir.Path("from")));
  EXPECT_EQ(ReadText(dir.Path("to")), "payload");
  // The copy takes over the mode given to the source above, so falling back from rename to copy
  // does not change permissions.
  EXPECT_EQ(ModeOf(dir.Path("to")), 0640u);
  // No temporary file is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);

  // A directory is never copied.
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  // Even with copying allowed, the cross-device error is passed on for a directory.
  InjectFault(FaultPoint::Rename, EXDEV);
  EXPECT_FALSE(
      MoveFileExW(dir.Wide("sub").c_str(), dir.Wide("sub2").c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
}

TEST_F(FileSystem, MoveToAnotherFileSystem) {
  struct stat here;
  struct stat shm;
  // Differing device numbers prove that a rename between the two places really fails with EXDEV.
  // The comparison comes last because both structures are filled only once both stat calls have
  // succeeded.
  if (::stat(dir.Path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // mkdtemp() writes the final name over the six X characters, so this must be a writable array.
  char pattern[] = "/dev/shm/oxl-w32-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  WriteText(other + "/from", "across");
  const std::u16string from = TempDirectory::Widen(other + "/from");
  // The refused move must leave the source alone, since the next call moves the same file.
  EXPECT_FALSE(MoveFileExW(from.c_str(), dir.Wide("to").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
  EXPECT_TRUE(MoveFileExW(from.c_str(), dir.Wide("to").c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(ReadText(dir.Path("to")), "across");
  EXPECT_FALSE(Exists(other + "/from"));
  // This directory lies outside the fixture's own, so the test removes it itself.
  std::filesystem::remove_all(other);
}

TEST_F(FileSystem, TemporaryFileNames) {
  WCHAR name[MAX_PATH];
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    // Number 0 asks for a free name and creates the file, so later rounds must avoid the earlier
    // ones. Only the first three characters of the prefix are used.
    const UINT number = GetTempFileNameW(dir.Wide().c_str(), u"oxlong", 0, name);
    ASSERT_NE(number, 0u);
    const std::string path = Narrow(name);
    // Four hex digits make 12 characters, such as "/oxl00AF.TMP", and 13 with the terminator.
    char expected[16];
    std::snprintf(expected, sizeof expected, "/oxl%04X.TMP", number);
    EXPECT_EQ(path, dir.Path() + expected);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadText(path), "");
    EXPECT_TRUE(seen.insert(path).second);
  }
  // A directory ending in a separator gets none added; a given number creates nothing.
  EXPECT_EQ(GetTempFileNameW((dir.Wide() + u"\\").c_str(), u"", 0x1234A, name), 0x1234Au);
  // The name holds only the low 16 bits, 234A, while the call returns the whole 0x1234A.
  EXPECT_EQ(Narrow(name), dir.Path() + "\\234A.TMP");
  EXPECT_FALSE(Exists(dir.Path("234A.TMP")));

  WriteText(dir.Path("file"), "");
  // The directory of 250 letters does not exist either, yet reports an overflow, so the length is
  // judged before the directory is looked up. A separator in the prefix is refused as a bad name.
  struct Row {
    std::u16string directory;
    const char16_t* prefix;
    DWORD code;
  } rows[] = {
      {dir.Wide("missing"), u"x", ERROR_DIRECTORY},
      {dir.Wide("file"), u"x", ERROR_DIRECTORY},
      {dir.Wide() + u"/" + std::u16string(250, u'd'), u"x", ERROR_BUFFER_OVERFLOW},
      {dir.Wide(), u"a/b", ERROR_INVALID_NAME},
      {u"C:\\temp", u"x", ERROR_PATH_NOT_FOUND},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(GetTempFileNameW(row.directory.c_str(), row.prefix, 0, name), 0u);
    EXPECT_EQ(GetLastError(), row.code);
  }
}

TEST(Sleep, HookSeesTheWaitsInsteadOfWaiting) {
  std::vector<DWORD> waits;
  // The hook holds a reference to the local vector, so it has to be removed before this test
  // returns.
  SetSleepHook([&](DWORD ms) { waits.push_back(ms); });
  // Doubling from 40 to 5120 gives eight waits, which would add up to 10200 ms if really slept.
  for (DWORD ms = 40; ms <= 5120; ms *= 2) Sleep(ms);
  EXPECT_EQ(waits, (std::vector<DWORD>{40, 80, 160, 320, 640, 1280, 2560, 5120}));
  EXPECT_TRUE(SetSleepHook(nullptr));
  Sleep(1);  // waits for real again
  EXPECT_EQ(waits.size(), 8u);
}

// The list is kept by hand: a code that the file functions newly set is covered only once it is
// added here.
TEST(FileErrorTexts, EveryCodeTheFileFunctionsSetHasAText) {
  for (const DWORD code :
       {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE,
        ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_SAME_DEVICE, ERROR_NO_MORE_FILES,
        ERROR_SHARING_VIOLATION, ERROR_BAD_NETPATH, ERROR_FILE_EXISTS, ERROR_INVALID_PARAMETER,
        ERROR_BUFFER_OVERFLOW, ERROR_DISK_FULL, ERROR_INVALID_NAME, ERROR_NEGATIVE_SEEK,
        ERROR_ALREADY_EXISTS, ERROR_DIRECTORY, ERROR_NOACCESS, ERROR_DISK_QUOTA_EXCEEDED}) {
    EXPECT_NE(SystemMessageText(code), nullptr) << code;
  }
}

// The program's own directories get their mode whatever the umask, so that
// a strict one never locks the program out of them; one the user asks for
// gets the usual permissions under it.
TEST_F(FileSystem, PrivateDirectoriesHaveTheirModeWhateverTheUmask) {
  for (const mode_t mask : {0000, 0022, 0077, 0777}) {
    SCOPED_TRACE(mask);
    // The mask is printed in decimal, so 0022 yields "private18"; it only has to keep the rounds
    // apart.
    const std::string name = std::to_string(mask);
    {
      // The inner block limits the mask to the two creations, so the checks that follow run
      // outside it.
      const ScopedUmask umask(mask);
      EXPECT_TRUE(CreatePrivateDirectoryW(dir.Wide("private" + name).c_str()));
      EXPECT_TRUE(CreateDirectoryW(dir.Wide("asked" + name).c_str(), nullptr));
    }
    EXPECT_EQ(ModeOf(dir.Path("private" + name)), 0700u);
    // With mask 0022 this is 0755, and with 0777 no permission remains, while the private
    // directory keeps 0700 in both rounds.
    EXPECT_EQ(ModeOf(dir.Path("asked" + name)), 0777u & ~mask);
  }
}

TEST_F(FileSystem, ActionBeforeDirectoryCreationSeesTheCheckedState) {
  // The action runs once, between a caller's look and the mkdir, and an
  // errno armed at the same point still applies after it.
  InjectFaultAction(FaultPoint::CreateDirectory, [&] { ::mkdir(dir.Path("raced").c_str(), 0700); });
  // The armed action has not run yet, so the look finds nothing; the creation below then meets the
  // directory that the action has just made.
  EXPECT_EQ(GetFileAttributesW(dir.Wide("raced").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(CreateDirectoryW(dir.Wide("raced").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(CreatePrivateDirectoryW(dir.Wide("next").c_str()));

  // With both armed at one point, "seen" proves that the action ran, and the absence of "full"
  // that the error still stopped the creation.
  InjectFaultAction(FaultPoint::CreateDirectory, [&] { WriteText(dir.Path("seen"), "x"); });
  InjectFault(FaultPoint::CreateDirectory, ENOSPC);
  EXPECT_FALSE(CreatePrivateDirectoryW(dir.Wide("full").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_TRUE(Exists(dir.Path("seen")));
  EXPECT_FALSE(Exists(dir.Path("full")));
}
