/*
 * Checks that writing a whole file either replaces the contents completely or leaves the old file
 * as it was, and that the result is readable and writable by its owner alone. The tests look at
 * the directory itself: contents, mode bits and the number of entries, which would give away a
 * leftover temporary file. Injected faults are state shared by the whole program, so the fixture
 * clears them after each test.
 */
#include "base/files/whole_file_writing.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "tests/win32/temp_directory.h"
#include "win32/fault_injection.h"

namespace {

using WindowsPlatform::FileWritingPath;
using WindowsPlatform::WriteToOpenFile;
using WindowsPlatform::WriteWholeFile;

FileLocation At(const std::string& path) { return FileLocation(UTextRange<UTF8>(std::string_view(path))); }

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

class WholeFileWritingTest : public ::testing::Test {
 protected:
  void TearDown() override { win32::ClearFaults(); }

  // Nothing but the named entries is left in the directory (no temporary).
  std::size_t Entries() const {
    std::size_t count = 0;
    // The iterator leaves out "." and "..", so an empty directory counts as 0.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++count;
    return count;
  }

  TempDirectory dir;
};

TEST_F(WholeFileWritingTest, CreatesAndReplacesPrivateFiles) {
  const std::string file = dir.Path("cli.config");
  WriteWholeFile(Text("{\"host\":\"a\"}"), At(file));
  EXPECT_EQ(ReadText(file), "{\"host\":\"a\"}");
  EXPECT_EQ(ModeOf(file), 0600u);
  ::chmod(file.c_str(), 0644);
  // The file has mode 0644 at this point, and the write brings it back to 0600: the old file's
  // mode is not carried over.
  WriteWholeFile(Text("x"), At(file));
  EXPECT_EQ(ReadText(file), "x");
  EXPECT_EQ(ModeOf(file), 0600u);
  // Empty text leaves an empty file behind instead of removing it.
  WriteWholeFile(Text(""), At(file));
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(WholeFileWritingTest, RefusalsKeepTheTargetAndNameIt) {
  // On Linux, renaming over a file needs write access to its directory, not to the file, so a
  // rename alone would not be stopped by the mode 0444.
  WriteText(dir.Path("ro"), "old");
  ::chmod(dir.Path("ro").c_str(), 0444);
  std::filesystem::create_directory(dir.Path("sub"));
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  WriteText(dir.Path("target"), "target");
  std::filesystem::create_symlink(dir.Path("target"), dir.Path("link"));
  struct Case {
    std::string name;
    std::string error;
    win32::DWORD code;
  } cases[] = {
      {"ro", "class FilePermissionError", 5},
      {"sub", "class FilePermissionError", 5},
      {"fifo", "class FilePermissionError", 5},
      {"link", "class FilePermissionError", 5},  // the link is neither followed nor replaced
      {"none/f", "class DirectoryNotFoundError", 3},
  };
  for (const Case& c : cases) {
    try {
      WriteWholeFile(Text("new"), At(dir.Path(c.name)));
      ADD_FAILURE() << c.name;
    } catch (const FileIOError& error) {
      EXPECT_EQ(std::string(error.TypeName()), c.error) << c.name;
      EXPECT_EQ(error.Code(), c.code) << c.name;
      // The message has to name the path the caller gave, not that of a temporary file.
      EXPECT_NE(std::string(error.what()).find("on \"" + dir.Path(c.name) + "\""), std::string::npos);
    }
  }
  EXPECT_EQ(ReadText(dir.Path("ro")), "old");
  EXPECT_EQ(ReadText(dir.Path("target")), "target");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link")));
  // The five are ro, sub, fifo, target and link; the failed write to "none/f" must not create its
  // directory.
  EXPECT_EQ(Entries(), 5u);
}

TEST_F(WholeFileWritingTest, AFullDiskLeavesTheOldContents) {
  const std::string file = dir.Path("cache");
  WriteWholeFile(Text("old contents"), At(file));
  // The fault is set only after the old contents are written, so it strikes the replacement.
  // ENOSPC must arrive as DiskFullError with code 112.
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);
  try {
    WriteWholeFile(Text("new contents"), At(file));
    ADD_FAILURE() << "the full disk went unnoticed";
  } catch (const DiskFullError& error) {
    EXPECT_EQ(error.Code(), 112u);
    EXPECT_EQ(std::string(error.Path().begin(), error.Path().end()), file);
  }
  EXPECT_EQ(ReadText(file), "old contents");
  EXPECT_EQ(Entries(), 1u);
}

TEST_F(WholeFileWritingTest, WriteToOpenFileWritesFromTheStartAndCloses) {
  FileWritingPath path(At(dir.Path("trust")), WindowsPlatform::FileCreation::Private);
  WriteToOpenFile(Text("certificate"), path);
  // The test never closes the path itself, so this shows that the write did.
  EXPECT_FALSE(path.IsOpen());
  EXPECT_EQ(ReadText(dir.Path("trust")), "certificate");
  EXPECT_EQ(ModeOf(dir.Path("trust")), 0600u);
}

}  // namespace
