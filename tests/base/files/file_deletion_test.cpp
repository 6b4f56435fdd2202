/*
 * Deletes files by path in a real temporary directory and checks what is gone afterwards and what
 * a refusal reports. DeleteFile and RemoveFile differ on the empty path: the first throws
 * FileNotFoundError, the second EmptyFileLocationError. Refusals are matched by class, Windows
 * code and path, and a refused directory, link or open file must still be there.
 */
#include "base/files/file_deletion.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/base/files/file_test_support.h"
#include "tests/win32/temp_directory.h"
#include "win32/file_handle.h"

namespace {

using WindowsPlatform::DeleteFile;
using WindowsPlatform::RemoveFile;

class FileDeletionTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so names such as "ro" or "sub" can be used
  // again without meeting another test's entries.
  TempDirectory dir;
};

}  // namespace

TEST_F(FileDeletionTest, DeletesFilesReadOnlyOnesToo) {
  struct Case {
    const char* name;
    // Modes 0444 and 0 both lack the owner's write bit. Windows itself refuses to delete a
    // read-only file, so the deletion has to clear that state first.
    unsigned mode;
  } cases[] = {{"plain", 0644}, {"ro", 0444}, {"none", 0}};
  for (const Case& c : cases) {
    WriteText(dir.Path(c.name), "x");
    ::chmod(dir.Path(c.name).c_str(), c.mode);
    RemoveFile(At(dir.Path(c.name)));
    EXPECT_FALSE(Exists(dir.Path(c.name))) << c.name;
  }
}

TEST_F(FileDeletionTest, RefusalsNameTheirLocation) {
  std::filesystem::create_directory(dir.Path("sub"));
  WriteText(dir.Path("file"), "x");
  struct Case {
    std::string path;
    // Code 2 means the last name is missing, 3 that the way to it is; 0 stands where no system
    // code is reported, as for the directory.
    ExpectedFileError error;
  } cases[] = {
      {"", {"class FileNotFoundError", 0, ""}},
      {dir.Path("missing"), {"class FileNotFoundError", 2, dir.Path("missing")}},
      {dir.Path("missing/x"), {"class FileNotFoundError", 3, dir.Path("missing/x")}},
      {dir.Path("file/x"), {"class FileNotFoundError", 3, dir.Path("file/x")}},
      {dir.Path("sub"), {"class FileNotFoundError", 0, dir.Path("sub")}},
  };
  for (const Case& c : cases) ExpectFileError([&] { DeleteFile(At(c.path)); }, c.error, c.path);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("sub")));
  EXPECT_THROW(RemoveFile(At("")), EmptyFileLocationError);
}

TEST_F(FileDeletionTest, AFileHeldOpenIsClearedButNotDeleted) {
  WriteText(dir.Path("held"), "x");
  ::chmod(dir.Path("held").c_str(), 0444);
  // Sharing is granted for reading only, without FILE_SHARE_DELETE, so the deletion below meets a
  // sharing violation, code 32.
  win32::HANDLE held = win32::CreateFileW(dir.Wide("held").c_str(), win32::GENERIC_READ,
                                          win32::FILE_SHARE_READ, nullptr, win32::OPEN_EXISTING,
                                          0, nullptr);
  ASSERT_NE(held, win32::INVALID_HANDLE_VALUE);
  // A sharing violation is no class of its own in the file-system table.
  ExpectFileError([&] { DeleteFile(At(dir.Path("held"))); }, {"class FileIOError", 32, dir.Path("held")});
  win32::CloseHandle(held);
  EXPECT_TRUE(Exists(dir.Path("held")));
  // The file began as 0444, so a set 0200 bit shows that write permission was given before the
  // deletion failed and was not taken back.
  EXPECT_NE(ModeOf(dir.Path("held")) & 0200, 0u);
}

// A symbolic link is deleted itself: the file it names keeps its mode, and a
// link that names nothing goes too.
TEST_F(FileDeletionTest, DeletesLinksNotWhatTheyName) {
  // The target is read-only so that clearing the mode through the link would show: 0444 would no
  // longer hold at the end.
  WriteText(dir.Path("ro"), "kept");
  ::chmod(dir.Path("ro").c_str(), 0444);
  std::filesystem::create_directory(dir.Path("sub"));
  struct Case {
    const char* link;
    const char* text;
    bool deleted;
  } cases[] = {
      {"to-ro", "ro", true},
      {"dangling", "missing", true},
      {"to-sub", "sub", false},  // as a directory, which is never deleted
  };
  for (const Case& c : cases) {
    // The link text is relative and resolves from the link's own directory, so "ro" names the file
    // written above.
    ASSERT_EQ(::symlink(c.text, dir.Path(c.link).c_str()), 0);
    if (c.deleted) {
      RemoveFile(At(dir.Path(c.link)));
    } else {
      ExpectFileError([&] { DeleteFile(At(dir.Path(c.link))); },
                      {"class FileNotFoundError", 0, dir.Path(c.link)}, c.link);
    }
    EXPECT_EQ(Exists(dir.Path(c.link)), !c.deleted) << c.link;
  }
  EXPECT_EQ(ReadText(dir.Path("ro")), "kept");
  EXPECT_EQ(ModeOf(dir.Path("ro")), 0444u);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("sub")));
}
