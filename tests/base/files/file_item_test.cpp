/*
 * Checks what can be learned about a path without opening it. FileLocation answers with attributes
 * and the directory or file question, while FileItem looks an entry up and keeps its find data,
 * size and kind. Constructing a FileItem from a location throws when nothing is there; Lookup
 * returns false instead, and RequireFound turns that result into the exception later. The tests
 * use real entries in a temporary directory, among them links, a FIFO and a socket.
 */
#include "base/files/file_item.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/base/files/file_test_support.h"
#include "tests/win32/temp_directory.h"
#include "win32/file_attributes.h"

namespace {

class FileQueryTest : public ::testing::Test {
 protected:
  TempDirectory dir;
};

}  // namespace

TEST_F(FileQueryTest, AttributesOfWhatIsThere) {
  WriteText(dir.Path("file"), "x");
  WriteText(dir.Path("ro"), "x");
  ::chmod(dir.Path("ro").c_str(), 0444);
  std::filesystem::create_directory(dir.Path("sub"));
  constexpr std::uint32_t kInvalid = win32::INVALID_FILE_ATTRIBUTES;
  struct Case {
    std::string path;
    std::uint32_t attributes;
    // Three outcomes in one number: 1 for a directory, 0 for a file, -1 where both questions must
    // throw because neither has an answer.
    int isDirectory;  // -1: InvalidFileAttrs
  } cases[] = {
      {"", kInvalid, -1},
      {dir.Path("missing"), kInvalid, -1},
      {dir.Path("file/x"), kInvalid, -1},
      {dir.Path("file"), win32::FILE_ATTRIBUTE_NORMAL, 0},
      {dir.Path("ro"), win32::FILE_ATTRIBUTE_READONLY, 0},
      {dir.Path("sub"), win32::FILE_ATTRIBUTE_DIRECTORY, 1},
      {dir.Path("sub/"), win32::FILE_ATTRIBUTE_DIRECTORY, 1},
  };
  for (const Case& c : cases) {
    const FileLocation location = At(c.path);
    // Attributes does not throw for a missing path; it returns the invalid marker, and only
    // IsDirectory and IsFile turn that into an exception.
    EXPECT_EQ(location.Attributes(), c.attributes) << c.path;
    if (c.isDirectory < 0) {
      // The exception carries neither code nor path, so the path of the row is passed along
      // separately.
      ExpectFileError([&] { location.IsDirectory(); }, {"class InvalidFileAttrs", 0, ""}, c.path);
      ExpectFileError([&] { location.IsFile(); }, {"class InvalidFileAttrs", 0, ""}, c.path);
    } else {
      EXPECT_EQ(location.IsDirectory(), c.isDirectory == 1) << c.path;
      EXPECT_EQ(location.IsFile(), c.isDirectory == 0) << c.path;
    }
  }
}

TEST_F(FileQueryTest, ItemOfAnExistingPath) {
  WriteText(dir.Path("a.txt"), "hello");
  // Beyond 32 bits, so the high half of the size counts.
  WriteText(dir.Path("big"), "");
  // 5 * 2^30 + 7 is 0x140000007: high half 1, low half 0x40000007. Dropping the high half would
  // give 1073741831. The shift is done in 64 bits because it would overflow an int.
  std::filesystem::resize_file(dir.Path("big"), (std::uint64_t{5} << 30) + 7);
  std::filesystem::create_directory(dir.Path("sub"));
  struct Case {
    const char* name;
    std::uint64_t size;
    bool isDirectory;
  } cases[] = {{"a.txt", 5, false}, {"big", (std::uint64_t{5} << 30) + 7, false}, {"sub", 0, true}};
  for (const Case& c : cases) {
    const FileItem item(At(dir.Path(c.name)));
    EXPECT_TRUE(item.IsFound()) << c.name;
    EXPECT_EQ(StringOf(item.Location().TextRange()), dir.Path(c.name));
    EXPECT_EQ(item.IsDirectory(), c.isDirectory) << c.name;
    // The size of a directory is not compared, so the 0 in its row is only a filler.
    if (!c.isDirectory) {
      EXPECT_EQ(item.Size(), c.size) << c.name;
    }
    // The find data holds the last name alone, in UTF-16, so it is compared with the widened name
    // and not with the full path.
    EXPECT_EQ(std::u16string(item.FindData().cFileName), TempDirectory::Widen(c.name));
  }
}

// Only a regular file, or a symbolic link to one, is a regular file: a
// FIFO, a socket, a directory and a link that leads nowhere are not, so
// that a caller can pass them over without opening them.
TEST_F(FileQueryTest, RegularFilesAndOtherEntries) {
  WriteText(dir.Path("file"), "x");
  WriteText(dir.Path("ro"), "x");
  ::chmod(dir.Path("ro").c_str(), 0444);
  std::filesystem::create_directory(dir.Path("sub"));
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  // mknod makes the socket's entry in the directory directly, so no program has to bind or listen
  // for it.
  ASSERT_EQ(::mknod(dir.Path("socket").c_str(), S_IFSOCK | 0600, 0), 0);
  std::filesystem::create_symlink(dir.Path("file"), dir.Path("to-file"));
  std::filesystem::create_symlink(dir.Path("fifo"), dir.Path("to-fifo"));
  std::filesystem::create_symlink(dir.Path("missing"), dir.Path("dangling"));
  constexpr std::uint32_t kDevice = win32::FILE_ATTRIBUTE_DEVICE;
  const struct {
    const char* name;
    bool regular;
    // A link that resolves reports its target's attributes: "to-file" is NORMAL and "to-fifo"
    // DEVICE. Only the dangling one shows itself, as a reparse point.
    std::uint32_t attributes;
  } cases[] = {
      {"file", true, win32::FILE_ATTRIBUTE_NORMAL},
      {"ro", true, win32::FILE_ATTRIBUTE_READONLY},
      {"to-file", true, win32::FILE_ATTRIBUTE_NORMAL},
      {"sub", false, win32::FILE_ATTRIBUTE_DIRECTORY},
      {"fifo", false, kDevice},
      {"socket", false, kDevice},
      {"to-fifo", false, kDevice},
      {"dangling", false, win32::FILE_ATTRIBUTE_REPARSE_POINT},
  };
  for (const auto& c : cases) {
    const FileItem item(At(dir.Path(c.name)));
    EXPECT_EQ(item.IsRegularFile(), c.regular) << c.name;
    EXPECT_EQ(item.FindData().dwFileAttributes, c.attributes) << c.name;
  }
  // Asked for by path, a FIFO is a device too; a link that leads nowhere is
  // not there.
  EXPECT_EQ(At(dir.Path("fifo")).Attributes(), kDevice);
  // The two ways of asking differ here: FileItem above finds the dangling link as an entry, while
  // the query by path follows it and finds nothing.
  EXPECT_EQ(At(dir.Path("dangling")).Attributes(), win32::INVALID_FILE_ATTRIBUTES);
}

// A name holding '*' or '?' is looked up as that name: another entry that
// it would match as a pattern does not answer for it.
TEST_F(FileQueryTest, ItemOfANameWithWildcardCharacters) {
  std::filesystem::create_directory(dir.Path("dir1"));
  // Each name with a '?' has a neighbour of the other kind that it would match: directory "n?"
  // beside file "n1", file "q?" beside directory "q0". A wrong answer therefore shows in
  // IsDirectory as well as in the name.
  std::filesystem::create_directory(dir.Path("n?"));
  WriteText(dir.Path("n1"), "x");
  WriteText(dir.Path("q?"), "xyz");
  std::filesystem::create_directory(dir.Path("q0"));
  const struct {
    const char* name;
    bool found;
    bool isDirectory;
  } cases[] = {
      {"di*", false, false},
      {"dir?", false, false},
      {"n?", true, true},
      {"q?", true, false},
      {"q*", false, false},
  };
  for (const auto& c : cases) {
    FileItem item;
    EXPECT_EQ(item.Lookup(At(dir.Path(c.name))), c.found) << c.name;
    // After a failed lookup there is no entry whose kind or name could be compared.
    if (!c.found) continue;
    EXPECT_EQ(item.IsDirectory(), c.isDirectory) << c.name;
    EXPECT_EQ(std::u16string(item.FindData().cFileName), TempDirectory::Widen(c.name));
  }
}

TEST_F(FileQueryTest, ItemOfNothing) {
  ExpectFileError([&] { FileItem item(At(dir.Path("missing"))); },
                  {"class FileItemError", 0, dir.Path("missing")});
  // The constructor throws for a missing path, so the item starts on something that exists and the
  // lookups below begin from a found state.
  FileItem item(At(dir.Path("")));
  EXPECT_FALSE(item.Lookup(At(dir.Path("missing"))));
  // The error names the path of the latest lookup, not the one the item was constructed with, so a
  // failed Lookup replaces the location too.
  ExpectFileError([&] { item.RequireFound(); }, {"class FileItemError", 0, dir.Path("missing")});
  EXPECT_FALSE(item.Lookup(At("")));
  EXPECT_FALSE(item.Lookup(At(dir.Path("missing/x"))));

  // A copy keeps what the lookup found.
  WriteText(dir.Path("f"), "xy");
  ASSERT_TRUE(item.Lookup(At(dir.Path("f"))));
  FileItem copy;
  copy = item;
  // Sends the original to a missing path after the copy was made. If the two shared their state,
  // the copy would now lose its found entry, its size of 2 and its location.
  EXPECT_FALSE(item.Lookup(At(dir.Path("missing"))));
  EXPECT_TRUE(copy.IsFound());
  EXPECT_EQ(copy.Size(), 2u);
  EXPECT_EQ(StringOf(copy.Location().TextRange()), dir.Path("f"));
}
