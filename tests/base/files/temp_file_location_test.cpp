#include "base/files/temp_file_location.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "tests/base/files/file_test_support.h"
#include "tests/win32/temp_directory.h"

namespace {

using WindowsPlatform::MakeTempFileLocation;
using WindowsPlatform::MakeTempFileLocationNear;

class TempFileTest : public ::testing::Test {
 protected:
  TempDirectory dir;
};

// The directory part and the name of a temporary file's location.
struct Made {
  std::string directory;
  std::string name;
};

Made Split(const FileLocation& location) {
  const std::string text = StringOf(location.TextRange());
  const std::size_t slash = text.find_last_of('/');
  return {text.substr(0, slash), text.substr(slash + 1)};
}

}  // namespace

TEST_F(TempFileTest, NewPrivateFileWithAShortPrefix) {
  FileLocation first;
  FileLocation second;
  MakeTempFileLocation(first, Text(dir.Path()), Text("oxlcache"));
  MakeTempFileLocation(second, Text(dir.Path() + "/"), Text("oxlcache"));
  for (const FileLocation* made : {&first, &second}) {
    const std::string path = StringOf(made->TextRange());
    const Made parts = Split(*made);
    EXPECT_EQ(parts.directory, dir.Path());
    EXPECT_EQ(parts.name.substr(0, 3), "oxl") << path;  // three units of the prefix
    EXPECT_EQ(parts.name.size(), 3u + 4u + 4u) << path;
    EXPECT_EQ(parts.name.substr(7), ".TMP") << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(ModeOf(path), 0600u);
  }
  EXPECT_FALSE(first == second);
}

TEST_F(TempFileTest, NearATargetIsBesideItOrInsideADirectory) {
  WriteText(dir.Path("x.txt"), "x");
  std::filesystem::create_directory(dir.Path("sub"));
  struct Case {
    std::string target;
    std::string directory;
  } cases[] = {
      {dir.Path("x.txt"), dir.Path()},
      {dir.Path("missing.txt"), dir.Path()},
      {dir.Path("sub"), dir.Path("sub")},
  };
  for (const Case& c : cases) {
    FileLocation made;
    MakeTempFileLocationNear(made, At(c.target), Text("tmp"));
    EXPECT_EQ(Split(made).directory, c.directory) << c.target;
    EXPECT_TRUE(Exists(StringOf(made.TextRange())));
  }
}

// A target whose name holds '*' or '?' is that name, not a pattern that
// another entry beside it could answer.
TEST_F(TempFileTest, NearATargetWithWildcardCharactersInItsName) {
  std::filesystem::create_directory(dir.Path("dir1"));
  std::filesystem::create_directory(dir.Path("n?"));  // a pattern "n?" reports n1 first
  WriteText(dir.Path("n1"), "x");
  WriteText(dir.Path("q?"), "x");  // a pattern "q?" reports q0 first
  std::filesystem::create_directory(dir.Path("q0"));
  struct Case {
    std::string target;
    std::string directory;
  } cases[] = {
      {dir.Path("di*"), dir.Path()},     // missing, beside a directory it matches
      {dir.Path("n?"), dir.Path("n?")},  // a directory, beside a file it matches
      {dir.Path("q?"), dir.Path()},      // a file, beside a directory it matches
  };
  for (const Case& c : cases) {
    FileLocation made;
    MakeTempFileLocationNear(made, At(c.target), Text("tmp"));
    EXPECT_EQ(Split(made).directory, c.directory) << c.target;
  }
  EXPECT_TRUE(EntryNames(dir.Path("dir1")).empty());
  EXPECT_TRUE(EntryNames(dir.Path("q0")).empty());
}

TEST_F(TempFileTest, Refusals) {
  FileLocation made;
  ExpectFileError([&] { MakeTempFileLocation(made, Text(""), Text("t")); },
                  {"class EmptyFileLocationError", 0, ""});
  ExpectFileError([&] { MakeTempFileLocationNear(made, At("x.txt"), Text("t")); },
                  {"class InvalidFileLocation", 0, "x.txt"});
  struct Case {
    std::string directory;
    win32::DWORD code;
  } cases[] = {
      {dir.Path("missing"), 267},  // ERROR_DIRECTORY
      {dir.Path() + "/" + std::string(300, 'd'), 111},  // no room for the name: ERROR_BUFFER_OVERFLOW
      {dir.Path(), 123},  // a prefix with a separator: ERROR_INVALID_NAME
  };
  for (const Case& c : cases) {
    try {
      MakeTempFileLocation(made, Text(c.directory), Text(c.code == 123 ? "a/b" : "t"));
      ADD_FAILURE() << c.directory;
    } catch (const Windows::Error& error) {
      EXPECT_EQ(error.Code(), c.code) << c.directory;
    }
  }
  EXPECT_TRUE(made.IsEmpty());
}
