/*
 * Checks how UTF-8 paths become NUL-terminated UTF-16 text for Windows calls, and when a long path
 * receives the "\\?\" prefix. The helpers build paths of an exact length, so that cases can sit
 * directly on either side of a limit, and Convert checks the terminator on each result. The search
 * and comparison of wide ranges are tested as well. All of it works on text alone, without
 * touching a file.
 */
#include "base/files/windows_path.h"

#include <string>

#include <gtest/gtest.h>

#include "base/errors/charset_conversion_result.h"
#include "base/files/file_io_error.h"

namespace {

using WindowsPlatform::EqualWideRanges;
using WindowsPlatform::FindLastWideRange;
using WindowsPlatform::kDirectoryPathLimit;
using WindowsPlatform::kFilePathLimit;
using WindowsPlatform::MakeWideText;
using WindowsPlatform::ToWindowsPath;

// Each char becomes one unit, which is right for ASCII only; longer UTF-8 sequences would not be
// decoded.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string Convert(const std::string& path, std::uint32_t limit) {
  const CopiedUString<UTF16> wide = ToWindowsPath(UTextRange<UTF8>(std::string_view(path)), limit);
  // Length does not count the terminator, so the unit just behind the text is the one to check.
  EXPECT_EQ(wide.Data()[wide.Length()], u'\0') << "not NUL-terminated";
  return std::u16string(wide.begin(), wide.end());
}

// "C:" followed by "/d" components up to exactly `length` bytes.
std::string DrivePath(std::size_t length, const std::string& tail = "") {
  std::string path = "C:";
  while (path.size() + tail.size() < length) path += path.size() % 2 == 0 ? "/" : "d";
  path.resize(length - tail.size());
  // Slashes fall on even positions, so an odd length would end in one. DrivePath(5) first gives
  // "C:/d/" and then "C:/de".
  if (path.back() == '/') path.back() = 'e';
  return path + tail;
}

std::string Backslashed(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

TEST(WindowsPathTest, LongPathPrefixRules) {
  // A share "\\server\share" is written "\\?\UNC\server\share" in the prefixed form, which is why
  // the expected text drops the first of its two backslashes.
  std::string unc300 = "\\\\server\\share\\";
  unc300.resize(300, 'u');
  // Windows does not resolve "." and ".." behind the prefix, so paths with such components go
  // without it, though their slashes are still turned.
  const std::string dotDot = DrivePath(300, "/../x");
  const std::string dotEnd = DrivePath(300, "\\.");
  const std::string dotDotEnd = DrivePath(300, "\\..");
  const std::string rootedNoDrive = "\\" + std::string(299, 'x');

  struct Case {
    std::string path;
    std::uint32_t limit;
    std::string expected;
  } cases[] = {
      {DrivePath(258), kFilePathLimit, DrivePath(258)},  // below the limit: plain
      {DrivePath(259), kFilePathLimit, "\\\\?\\" + Backslashed(DrivePath(259))},
      {std::string(300, 'r'), kFilePathLimit, std::string(300, 'r')},  // relative: never
      {rootedNoDrive, kFilePathLimit, rootedNoDrive},  // rooted at the current drive: never
      {unc300, kFilePathLimit, "\\\\?\\UNC" + unc300.substr(1)},
      {dotDot, kFilePathLimit, Backslashed(dotDot)},  // a ".." component: no prefix
      {dotEnd, kFilePathLimit, Backslashed(dotEnd)},
      {dotDotEnd, kFilePathLimit, Backslashed(dotDotEnd)},
      // Directory creation has the lower limit.
      {DrivePath(248), kDirectoryPathLimit, "\\\\?\\" + Backslashed(DrivePath(248))},
      {DrivePath(248), kFilePathLimit, DrivePath(248)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(c.path, c.limit), Widen(c.expected)) << c.path.size() << " " << c.path.substr(0, 20);
  }
}

TEST(WindowsPathTest, CountsUtf16UnitsNotBytes) {
  // 259 bytes, but "é" is two bytes and one unit: 250 units stay plain.
  std::string path = "C:/";
  while (path.size() + 2 <= 259) path += "\xC3\xA9";
  path.resize(259, 'x');
  // After "C:/" come 128 letters of two bytes each: 259 bytes, but only 3 + 128 = 131 units. The
  // forward slash shows that the path was left plain.
  const std::u16string wide = Convert(path, kFilePathLimit);
  EXPECT_LT(wide.size(), 259u);
  EXPECT_EQ(wide.substr(0, 3), u"C:/");
  EXPECT_EQ(wide[3], u'\u00e9');
}

TEST(WindowsPathTest, RefusesNulAndInvalidUtf8) {
  // The length is given because the text would otherwise end at the NUL, after 6 of its 8 bytes.
  const std::string withNul("/tmp/a\0b", 8);
  try {
    ToWindowsPath(UTextRange<UTF8>(std::string_view(withNul)), kFilePathLimit);
    ADD_FAILURE() << "a NUL inside the path must be refused";
  } catch (const InvalidFileLocation& error) {
    EXPECT_EQ(error.Code(), 123u);
    EXPECT_EQ(std::string(error.Path().begin(), error.Path().end()), withNul);
  }
  EXPECT_THROW(ToWindowsPath(UTextRange<UTF8>("/tmp/\xFF"), kFilePathLimit), WindowsCharacterSetResult);
  // The byte C3 opens a two-byte sequence that is cut off here, whereas FF can never occur in
  // UTF-8.
  EXPECT_THROW(MakeWideText(UTextRange<UTF8>("\xC3")), WindowsCharacterSetResult);
  const CopiedUString<UTF16> empty = MakeWideText(UTextRange<UTF8>(""));
  EXPECT_EQ(empty.Length(), 0u);
  // Even an empty result has a terminator that can be read.
  EXPECT_EQ(empty.Data()[0], u'\0');
}

TEST(WindowsPathTest, WideRangeHelpers) {
  const UTextRange<UTF16> text(u"a\\b\\c");
  EXPECT_EQ(FindLastWideRange(text, u"\\") - text.begin(), 3);
  EXPECT_EQ(FindLastWideRange(text, u"x"), text.end());
  // An empty search text counts as not found, so callers get the end of the range just as for a
  // missing one.
  EXPECT_EQ(FindLastWideRange(text, u""), text.end());
  const UTextRange<UTF16> empty(u"");
  const UTextRange<UTF16> ab(u"ab");
  EXPECT_EQ(FindLastWideRange(empty, u"a"), empty.end());
  EXPECT_EQ(FindLastWideRange(ab, u"abc"), ab.end());
  const UTextRange<UTF16> abab(u"abab");
  // The match at 2 wins over the one at 0.
  EXPECT_EQ(FindLastWideRange(abab, ab) - abab.begin(), 2);
  EXPECT_TRUE(EqualWideRanges(u"", u""));
  EXPECT_TRUE(EqualWideRanges(u"ab", u"ab"));
  EXPECT_FALSE(EqualWideRanges(u"", u"a"));
  // Case matters in the comparison.
  EXPECT_FALSE(EqualWideRanges(u"ab", u"aB"));
}

}  // namespace
