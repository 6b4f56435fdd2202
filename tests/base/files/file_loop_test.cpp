#include "base/files/file_loop.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/charset_conversion_result.h"
#include "tests/base/files/file_test_support.h"
#include "tests/win32/temp_directory.h"

namespace {

using Names = std::set<std::string>;

class FileLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(dir.Path("a.txt"), "aaa");
    WriteText(dir.Path("b.log"), "b");
    std::filesystem::create_directory(dir.Path("sub"));
  }

  // The names the loop lists, in the calling pattern of the system; every
  // entry's location is the directory's path joined with its name.
  Names List(const std::string& directory, const std::string& pattern, bool skipIllegalNames) {
    Names names;
    FileLoop loop(At(directory), Text(pattern), skipIllegalNames);
    EXPECT_TRUE(loop.IsInitialized()) << directory;
    while (loop.IsInitialized() && loop.HasMore()) {
      const FileItem& item = loop.Current();
      item.RequireFound();
      const char16_t* found = item.FindData().cFileName;
      const std::string name(found, found + std::char_traits<char16_t>::length(found));  // ASCII
      EXPECT_EQ(StringOf(item.Location().TextRange()), dir.Path() + "/" + name);
      names.insert(name);
      loop.Next();
    }
    return names;
  }

  TempDirectory dir;
};

}  // namespace

TEST_F(FileLoopTest, PatternsMatchWithoutRegardToCaseAndNeverListDots) {
  struct Case {
    std::string pattern;
    Names names;
  } cases[] = {
      {"", {"a.txt", "b.log", "sub"}},
      {"*.*", {"a.txt", "b.log", "sub"}},  // also a name without a dot
      {"*", {"a.txt", "b.log", "sub"}},
      {"*.txt", {"a.txt"}},
      {"*.TXT", {"a.txt"}},
      {"?.LOG", {"b.log"}},
      {"S*", {"sub"}},
      {"a.txt", {"a.txt"}},
      {".*", {}},
      {"*.none", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(List(dir.Path(), c.pattern, false), c.names) << c.pattern;
    EXPECT_EQ(List(dir.Path() + "/", c.pattern, false), c.names) << c.pattern;
  }
}

TEST_F(FileLoopTest, EntriesCarryTheirData) {
  FileLoop loop(At(dir.Path()), Text("*.txt"), false);
  ASSERT_TRUE(loop.HasMore());
  EXPECT_EQ(loop.Scan().SearchText().Text(), Text(dir.Path() + "/*.txt"));
  const FileItem& item = loop.Current();
  EXPECT_EQ(StringOf(item.Location().TextRange()), dir.Path("a.txt"));
  EXPECT_EQ(item.Size(), 3u);
  EXPECT_FALSE(item.IsDirectory());
  loop.Next();
  EXPECT_FALSE(loop.HasMore());

  FileLoop directories(At(dir.Path() + "\\"), Text("sub"), false);
  EXPECT_EQ(directories.Scan().SearchText().Text(), Text(dir.Path() + "/sub"));
  ASSERT_TRUE(directories.HasMore());
  EXPECT_TRUE(directories.Current().IsDirectory());
}

TEST_F(FileLoopTest, SkippingIllegalNamesReplacesThePatternTest) {
  // Names a Windows file could not have, but this file system allows.
  for (const char* name : {"st*r", "q?", "c:d", "\"quoted\"", "less<", "pipe|", "ctl\x01"}) {
    WriteText(dir.Path(name), "x");
  }
  // ';' separates patterns for the wildcard rule, so this name does not
  // match itself as a pattern, though the search finds it.
  WriteText(dir.Path("a;b.txt"), "x");
  // A name with a backslash could not be addressed; it is never listed.
  WriteText(dir.Path("back\\slash"), "x");

  EXPECT_EQ(List(dir.Path(), "", true), (Names{"a.txt", "b.log", "sub", "a;b.txt"}));
  EXPECT_EQ(List(dir.Path(), "", false), (Names{"a.txt", "b.log", "sub", "a;b.txt", "st*r", "q?",
                                                "c:d", "\"quoted\"", "less<", "pipe|", "ctl\x01"}));
  EXPECT_EQ(List(dir.Path(), "a;b.txt", false), Names{});
  EXPECT_EQ(List(dir.Path(), "a;b.txt", true), Names{"a;b.txt"});
}

TEST_F(FileLoopTest, EmptyMissingAndFileDirectories) {
  std::filesystem::create_directory(dir.Path("empty"));
  FileLoop empty(At(dir.Path("empty")), Text(""), false);
  EXPECT_TRUE(empty.IsInitialized());
  EXPECT_FALSE(empty.HasMore());

  for (const std::string& path : {dir.Path("missing"), dir.Path("a.txt"), std::string()}) {
    FileLoop loop(At(path), Text(""), false);
    EXPECT_FALSE(loop.IsInitialized()) << path;
    EXPECT_FALSE(loop.HasMore()) << path;
    EXPECT_THROW(loop.Current(), FileLoopUninitialized) << path;
    loop.Next();
  }
  EXPECT_STREQ(FileLoopUninitialized().what(), "class FileLoopUninitialized");
}

TEST_F(FileLoopTest, PatternThatIsNotText) {
  EXPECT_THROW(FileLoop(At(dir.Path()), Text("\xff*"), false), WindowsCharacterSetResult);
}

// A directory whose name holds '*' or '?' is listed as that directory: only
// the pattern is a pattern, and a directory the name would match as one is
// not listed in its place.
TEST_F(FileLoopTest, DirectoryNamedWithWildcardCharacters) {
  for (const char* name : {"c*", "certs", "d?", "d1"}) {
    std::filesystem::create_directory(dir.Path(name));
  }
  WriteText(dir.Path("c*/own.crt"), "x");
  WriteText(dir.Path("certs/other.crt"), "x");
  WriteText(dir.Path("d?/own.crt"), "x");
  WriteText(dir.Path("d1/other.crt"), "x");
  for (const char* name : {"c*", "d?"}) {
    const std::string directory = dir.Path(name);
    std::vector<std::string> locations;
    for (FileLoop loop(At(directory), Text("*.crt"), false); loop.HasMore(); loop.Next()) {
      locations.push_back(StringOf(loop.Current().Location().TextRange()));
    }
    EXPECT_EQ(locations, std::vector<std::string>{directory + "/own.crt"}) << name;
  }
}
