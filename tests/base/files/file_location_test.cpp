/*
 * Runs tables of short path texts through FileLocation and compares the resulting bytes; none of
 * the paths has to exist. The rows build on one rule: construction drops one trailing separator,
 * and joining and parents then work on the text that is left. Where an operation can be asked for
 * in several ways, such as a constructor and a member, the same row goes through each of them.
 */
#include "base/files/file_location.h"

#include <string>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/file_name.h"

namespace {

std::string TextOf(const FileLocation& location) {
  return std::string(location.TextRange().begin(), location.TextRange().end());
}

FileLocation At(const std::string& text) { return FileLocation(UTextRange<UTF8>(std::string_view(text))); }

TEST(FileLocationTest, ConstructionDropsOneTrailingSeparator) {
  struct Case {
    const char* given;
    const char* kept;
  } cases[] = {
      {"C:\\data\\", "C:\\data"},
      {"C:\\data\\\\", "C:\\data\\"},  // only one byte is dropped
      {"/data/", "/data"},
      {"a\\b/", "a\\b"},
      {"\\", "\\"},  // a lone separator stays
      {"/", "/"},
      {"", ""},
      {"./x/../y", "./x/../y"},  // nothing is resolved
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(At(c.given)), c.kept) << c.given;
    // The second way in moves an owned string. It has to drop the same separator as the range
    // constructor does, and it has to leave the source empty.
    CopiedUString<UTF8> owned(c.given);
    const FileLocation taken(std::move(owned));
    EXPECT_EQ(TextOf(taken), c.kept) << c.given;
    EXPECT_TRUE(owned.IsEmpty());
  }
  EXPECT_TRUE(FileLocation().IsEmpty());
}

TEST(FileLocationTest, JoinWritesTheSlashOnlyWhereNeeded) {
  struct Case {
    const char* base;
    const char* relative;
    const char* joined;
  } cases[] = {
      {"/data", "cli.config", "/data/cli.config"},
      {"C:\\data", "\\cli.config\\", "C:\\data/cli.config"},
      {"C:\\data", "", "C:\\data"},
      {"C:\\data", "\\/\\", "C:\\data"},  // separators only: the base itself
      {"C:", "x", "C:/x"},
      {"/", "etc", "/etc"},            // the base ends in a separator already
      {"C:\\data\\\\", "x", "C:\\data\\x"},
      {"/data", "a/b\\c", "/data/a/b\\c"},  // inner separators are kept
  };
  for (const Case& c : cases) {
    // The relative part loses its separators at both ends before the slash is considered, so
    // "\cli.config\" joins as "cli.config". The base "C:\data\\" has become "C:\data\" on
    // construction, which still ends in a separator, so "x" follows it directly.
    EXPECT_EQ(TextOf(FileLocation(At(c.base), UTextRange<UTF8>(c.relative))), c.joined)
        << c.base << " + " << c.relative;
    EXPECT_EQ(TextOf(At(c.base).Join(UTextRange<UTF8>(c.relative))), c.joined)
        << c.base << " + " << c.relative;
  }
  // An empty base is refused by both ways of joining, while an empty relative part gives back the
  // base.
  EXPECT_THROW(FileLocation(FileLocation(), UTextRange<UTF8>("x")), EmptyFileLocationError);
  EXPECT_THROW(FileLocation().Join(UTextRange<UTF8>("x")), EmptyFileLocationError);
  // A validated name joins like any relative text.
  EXPECT_EQ(TextOf(FileLocation(At("/data"), FileName(UTextRange<UTF8>("cli.config")))), "/data/cli.config");
}

TEST(FileLocationTest, RootAnalysis) {
  struct Case {
    const char* text;
    bool root, unc, drive;
  } cases[] = {
      {"/", true, false, false},
      {"\\", true, false, false},
      {"\\\\", true, true, false},  // two backslashes alone: a UNC root
      {"\\\\srv", true, true, false},
      {"\\\\srv\\share", false, true, false},
      {"\\\\srv/", false, true, false},  // a trailing separator makes it no root
      {"//srv", false, false, false},   // forward slashes are no UNC form
      {"C:", true, false, true},
      {"z:", true, false, true},
      {"C:x", false, false, true},
      {"C:\\", false, false, true},
      {"1:", false, false, false},
      {"a", false, false, false},
      {"\\a", false, false, false},
  };
  for (const Case& c : cases) {
    // Of gets the raw text, with no separator dropped first. That is why "C:\" is no root in this
    // table, yet At("C:\") below is one: construction cuts it to "C:".
    const FileLocationRoot root = FileLocationRoot::Of(UTextRange<UTF8>(c.text));
    EXPECT_EQ(root.isRootOnly, c.root) << c.text;
    EXPECT_EQ(root.isUNC, c.unc) << c.text;
    EXPECT_EQ(root.hasDrive, c.drive) << c.text;
  }
  // A location keeps "C:\" only when it was given two trailing separators.
  EXPECT_FALSE(At("C:\\\\").IsRoot());
  EXPECT_TRUE(At("C:\\").IsRoot());
  EXPECT_THROW(FileLocation().IsRoot(), EmptyFileLocationError);
}

TEST(FileLocationTest, Parents) {
  struct Case {
    const char* child;
    const char* parent;
  } cases[] = {
      {"C:\\a\\b", "C:\\a"},
      {"C:\\a", "C:"},
      {"\\a", "/"},  // the top-level parent is written with this platform's separator
      {"/a", "/"},
      {"/usr/lib", "/usr"},
      {"a/b\\c", "a/b"},
      {"a\\\\b", "a"},  // of the separators before the name, one goes with it and one more
      {"a\\\\\\b", "a\\"},
      {"\\\\srv\\share", "\\\\srv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(At(c.child).Parent()), c.parent) << c.child;
    FileLocation into;
    At(c.child).ParentInto(into);
    EXPECT_EQ(TextOf(into), c.parent) << c.child;
    // The target starts with other text, which shows that the parent replaces it and is not
    // appended.
    FileLocation out(UTextRange<UTF8>("replaced"));
    At(c.child).Parent(out);
    EXPECT_EQ(TextOf(out), c.parent) << c.child;
  }
  for (const char* root : {"C:", "\\", "/", "\\\\srv"}) {
    try {
      At(root).Parent();
      ADD_FAILURE() << root;
    } catch (const RootHasNoParent& error) {
      EXPECT_EQ(error.Code(), 0u);
      EXPECT_EQ(std::string(error.Path().begin(), error.Path().end()), root);
    }
  }
  // "a" is no root but has no separator to cut at, so the error differs from the one for roots.
  EXPECT_THROW(At("a").Parent(), InvalidFileLocation);
  EXPECT_THROW(FileLocation().Parent(), EmptyFileLocationError);
  // A call that fails has to leave the output location as it was.
  FileLocation unchanged(UTextRange<UTF8>("kept"));
  EXPECT_THROW(At("a").Parent(unchanged), InvalidFileLocation);
  EXPECT_EQ(TextOf(unchanged), "kept");
}

TEST(FileLocationTest, TextHelpers) {
  EXPECT_TRUE(FileLocation::TrimSeparators(UTextRange<UTF8>("\\/a/b\\/")) == UTextRange<UTF8>("a/b"));
  EXPECT_TRUE(FileLocation::TrimSeparators(UTextRange<UTF8>("//")).IsEmpty());
  // The index counts bytes from zero: the slashes in "a/b/c" are at 1 and 3. Without a match the
  // result is -1, for an empty location too.
  EXPECT_EQ(At("a/b/c").FindLast('/'), 3);
  EXPECT_EQ(At("abc").FindLast('/'), -1);
  EXPECT_EQ(FileLocation().FindLast('/'), -1);
  const FileLocation original = At("/x/y");
  FileLocation copy = original;
  EXPECT_EQ(copy, original);
  // Assigning to the copy must not reach the original, which is read again on the next line.
  copy = At("/z");
  EXPECT_EQ(TextOf(original), "/x/y");
  const CopiedUString<UTF8> text = original.Text();
  EXPECT_EQ(std::string(text.begin(), text.end()), "/x/y");
}

}  // namespace
