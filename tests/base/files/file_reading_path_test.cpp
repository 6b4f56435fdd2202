/*
 * Opens real files through FileReadingPath and FileWritingPath and checks which error class and
 * Windows code a refused open gives. FailureOf turns an open into a class name and a code, so
 * tables can hold success and failure alike. Since sharing depends on who else has the file open,
 * the order of opens and the scope of each path object are part of what is tested.
 */
#include "base/files/file_reading_path.h"

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "tests/win32/temp_directory.h"

namespace {

using WindowsPlatform::FileCreation;
using WindowsPlatform::FileReadingPath;
using WindowsPlatform::FileWritingPath;

// The view carries the length, so a NUL inside the text reaches FileLocation instead of ending it.
FileLocation At(const std::string& path) { return FileLocation(UTextRange<UTF8>(std::string_view(path))); }

ino_t InodeOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Runs the action and gives the class name and code of the file error it
// throws ("" when it throws none).
std::string FailureOf(const std::function<void()>& action, win32::DWORD* code = nullptr) {
  // Catching the base class by reference lets derived errors report their own class name; other
  // exceptions pass through and fail the test.
  try {
    action();
  } catch (const FileIOError& error) {
    // Written only on failure, so a caller that expects success sets it to 0 first.
    if (code != nullptr) *code = error.Code();
    return error.TypeName();
  }
  return "";
}

TEST(FileReadingPathTest, OpeningForReadingRefusesWhatIsNoReadableDiskFile) {
  TempDirectory dir;
  std::filesystem::create_directory(dir.Path("sub"));
  // A plain open of a pipe for reading blocks until a writer comes, and none comes here, so the
  // refusal must not wait for one.
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
    win32::DWORD code;
  } cases[] = {
      {dir.Path("missing"), "class FileNotFoundError", 2},
      {dir.Path("nodir/file"), "class DirectoryNotFoundError", 3},
      {dir.Path("sub"), "class FilePermissionError", 5},   // a directory
      {dir.Path("fifo"), "class FilePermissionError", 5},  // a pipe
      {"/dev/null", "class FilePermissionError", 5},       // a character device
      {std::string("/tmp/a\0b", 8), "class InvalidFileLocation", 123},  // would be cut at the NUL
      {"", "class DirectoryNotFoundError", 3},                           // the empty location
  };
  for (const Case& c : cases) {
    FileReadingPath path;
    win32::DWORD code = 0;
    EXPECT_EQ(FailureOf([&] { path.OpenForReading(At(c.path), false); }, &code), c.error) << c.path;
    EXPECT_EQ(code, c.code) << c.path;
    EXPECT_FALSE(path.IsOpen()) << c.path;
  }
  // The constructor leaves nothing open either: the exception passes through.
  EXPECT_THROW(FileReadingPath(At(dir.Path("missing")), true), FileNotFoundError);
}

TEST(FileReadingPathTest, ReadingPathSizeCloseAndReopen) {
  TempDirectory dir;
  WriteText(dir.Path("f"), "12345");
  FileReadingPath path(At(dir.Path("f")), false);
  EXPECT_TRUE(path.IsOpen());
  EXPECT_EQ(path.Size(), 5u);
  path.Close();
  EXPECT_FALSE(path.IsOpen());
  EXPECT_EQ(path.Location(), At(dir.Path("f")));
  path.Close();  // closing a closed path does nothing
  path.OpenForReading(path.Location(), false);
  EXPECT_EQ(path.Size(), 5u);
  // Without allowWriters a writer is refused while the file is open: a
  // sharing violation (32), a plain FileIOError when opening.
  win32::DWORD code = 0;
  EXPECT_EQ(FailureOf([&] { FileWritingPath writer(At(dir.Path("f"))); }, &code), "class FileIOError");
  EXPECT_EQ(code, 32u);
  // Reopening an open path has to give up the old handle: its refusal of writers would otherwise
  // still block the next line.
  path.OpenForReading(path.Location(), true);
  EXPECT_EQ(FailureOf([&] { FileWritingPath writer(At(dir.Path("f"))); }), "");
}

TEST(FileWritingPathTest, CreatesOrTruncatesInPlace) {
  TempDirectory dir;
  const std::string existing = dir.Path("existing");
  WriteText(existing, std::string(100, 'x'));
  const ino_t inode = InodeOf(existing);
  {
    FileWritingPath path(At(existing));
    EXPECT_EQ(path.Size(), 0u);
  }
  EXPECT_EQ(std::filesystem::file_size(existing), 0u);
  EXPECT_EQ(InodeOf(existing), inode) << "truncated in place, not made anew";

  {
    FileWritingPath path(At(dir.Path("new")));
    EXPECT_TRUE(path.IsOpen());
  }
  // umask gives its old value only when a new one is set, so it is set to 0 and put back at once.
  // With a mask of 022, the file made above has 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir.Path("new")), 0666u & ~mask) << "a user's file gets the defaults";
  FileWritingPath own;
  own.OpenForWriting(At(dir.Path("own")), FileCreation::Private);
  EXPECT_EQ(ModeOf(dir.Path("own")), 0600u);
  // Reopening closes the handle held first.
  own.OpenForWriting(At(dir.Path("other")));
  EXPECT_EQ(own.Location(), At(dir.Path("other")));
}

TEST(FileWritingPathTest, AnOpenWriterSharesWithReadersThatAllowWriters) {
  TempDirectory dir;
  FileWritingPath writer(At(dir.Path("f")));
  struct Case {
    // Each lambda closes what it opened when it returns, so a row meets just the writer above.
    std::function<void()> open;
    std::string error;  // "" when the open succeeds
  } cases[] = {
      {[&] { FileReadingPath reader(At(dir.Path("f")), true); }, ""},
      {[&] { FileReadingPath reader(At(dir.Path("f")), false); }, "class FileIOError"},
      {[&] { FileWritingPath second(At(dir.Path("f"))); }, "class FileIOError"},
  };
  for (const Case& c : cases) {
    win32::DWORD code = 0;
    EXPECT_EQ(FailureOf(c.open, &code), c.error);
    EXPECT_EQ(code, c.error.empty() ? 0u : 32u);
  }
}

TEST(FileWritingPathTest, ReadOnlyFilesAreRefusedEvenForRoot) {
  TempDirectory dir;
  const std::string file = dir.Path("ro");
  WriteText(file, "keep");
  ::chmod(file.c_str(), 0444);
  win32::DWORD code = 0;
  // Permission bits alone do not stop root on this platform, so the refusal has to come from
  // looking at the file's mode.
  EXPECT_EQ(FailureOf([&] { FileWritingPath path(At(file)); }, &code), "class FilePermissionError");
  EXPECT_EQ(code, 5u);
  // The open was refused before it could truncate the file.
  EXPECT_EQ(ReadText(file), "keep");
  EXPECT_EQ(FailureOf([&] { FileWritingPath path(At(dir.Path("sub/x"))); }, &code),
            "class DirectoryNotFoundError");
}

}  // namespace
