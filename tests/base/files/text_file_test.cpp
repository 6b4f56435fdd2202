// Text files: byte-order marks and reading whole files as UTF-8, from files
// that Python's codecs wrote and from hand-made edge cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "base/errors/charset_conversion_result.h"
#include "base/files/file_io_error.h"
#include "base/files/text_file.h"
#include "tests/win32/temp_directory.h"

namespace {

ConstData<48> Name(const char* text) { return ConstData<48>(UTextRange<UTF8>(text)); }
std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }
FileLocation At(const std::string& path) { return FileLocation(UTextRange<UTF8>(std::string_view(path))); }

// The text of what ReadTextFile throws, prefixed by the class, or its
// result.
std::string ReadOutcome(const std::string& path, const char* defaultName) {
  ConstData<48> name = defaultName != nullptr ? Name(defaultName) : ConstData<48>();
  try {
    return Str(ReadTextFile(At(path), defaultName != nullptr ? &name : nullptr));
  } catch (const CharacterSetResult& failure) {
    return std::string("throws ") + failure.what();
  } catch (const ICUResult& failure) {
    return std::string("throws ICUResult ") + failure.what();
  }
}

TEST(DetectByteOrderMark, TestsTheMarksInOrder) {
  struct Case {
    std::string bytes;
    const char* name;
    std::size_t skipped;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF" "abc", "UTF-8", 3},
      {std::string("\xFF\xFE\0\0A\0\0\0", 8), "UTF-32LE", 4},  // not UTF-16LE and a NUL
      {std::string("\0\0\xFE\xFF", 4), "UTF-32BE", 4},
      {std::string("\xFF\xFE" "A\0", 4), "UTF-16LE", 2},
      {std::string("\xFF\xFE\0", 3), "UTF-16LE", 2},
      {"\xFE\xFF", "UTF-16BE", 2},
      {"\xFF", "default", 0},  // a mark the data only begins
      {"\xEF\xBB", "default", 0},
      {"abc", "default", 0},
      {"", "default", 0},
  };
  const ConstData<48> fallback = Name("default");
  for (const Case& c : cases) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const auto* end = begin + c.bytes.size();
    EncodedTextRange found = DetectByteOrderMark(begin, end, &fallback);
    EXPECT_EQ(Str(found.charset.Text()), c.name) << c.name;
    EXPECT_EQ(found.begin, begin + c.skipped) << c.name;
    EXPECT_EQ(found.end, end) << c.name;
  }
  EncodedTextRange unnamed = DetectByteOrderMark(nullptr, nullptr, nullptr);
  EXPECT_TRUE(unnamed.charset.IsEmpty());
  EXPECT_TRUE(unnamed.IsEmpty());
}

TEST(ReadTextFile, DecodesFilesThatPythonWrote) {
  TempDirectory dir;
  // Each file holds a text in a codec (with a byte-order mark where the
  // codec writes one); "<name>.utf8" holds the same text as UTF-8.
  const std::string script =
      "import sys, os\n"
      "latin = 'h\\u00e9llo \\u20ac w\\u00f6rld'\n"
      "mixed = 'h\\u00e9llo \\u20ac \\u65e5\\u672c \\U0001F600 end'\n"
      "japanese = '\\u65e5\\u672c\\u8a9e\\u306e\\u30c6\\u30ad\\u30b9\\u30c8'\n"
      "korean = '\\ud55c\\uad6d\\uc5b4 \\ud14d\\uc2a4\\ud2b8'\n"
      "files = {\n"
      "  'bom-utf8': (latin, 'utf-8-sig', b''),\n"
      "  'utf16': (mixed, 'utf-16', b''),\n"
      "  'utf16be': (mixed, 'utf-16-be', b'\\xfe\\xff'),\n"
      "  'utf32': (mixed, 'utf-32', b''),\n"
      "  'utf32be': (mixed, 'utf-32-be', b'\\x00\\x00\\xfe\\xff'),\n"
      "  'cp1252': (latin, 'cp1252', b''),\n"
      "  'latin1': ('caf\\u00e9 \\u00ff', 'latin-1', b''),\n"
      "  'sjis': (japanese, 'shift_jis', b''),\n"
      "  'cp949': (korean, 'cp949', b''),\n"
      "  'plain-utf8': (mixed, 'utf-8', b''),\n"
      "  'big-utf16': (mixed * 5000, 'utf-16', b''),\n"
      "  'big-sjis': (japanese * 9000, 'shift_jis', b''),\n"
      "}\n"
      "for name, (text, codec, mark) in files.items():\n"
      "    path = os.path.join(sys.argv[1], name)\n"
      "    open(path, 'wb').write(mark + text.encode(codec))\n"
      "    open(path + '.utf8', 'wb').write(text.encode('utf-8'))\n";
  WriteText(dir.Path("make.py"), script);
  ASSERT_EQ(std::system(("python3 -I -S " + dir.Path("make.py") + " " + dir.Path()).c_str()), 0);

  struct Case {
    const char* file;
    const char* defaultName;  // null: no default
  };
  const Case cases[] = {
      {"bom-utf8", "US-ASCII"},  // the mark wins over the default
      {"utf16", "windows-1252"},
      {"utf16be", nullptr},
      {"utf32", "UTF-8"},
      {"utf32be", "UTF-8"},
      {"cp1252", "windows-1252"},
      {"latin1", "ISO-8859-1"},
      {"sjis", "Shift_JIS"},
      {"cp949", "windows-949-2000"},
      {"plain-utf8", "UTF-8"},
      {"plain-utf8", nullptr},  // ICU's default converter, UTF-8 here
      {"big-utf16", "US-ASCII"},  // several reads, split inside characters
      {"big-sjis", "Shift_JIS"},
  };
  for (const Case& c : cases) {
    const std::string expected = ReadText(dir.Path(c.file) + ".utf8");
    ASSERT_FALSE(expected.empty()) << c.file;
    EXPECT_EQ(ReadOutcome(dir.Path(c.file), c.defaultName), expected) << c.file;
  }
}

TEST(ReadTextFile, EdgeCases) {
  TempDirectory dir;
  struct Case {
    std::string bytes;
    const char* defaultName;
    std::string outcome;
  };
  const Case cases[] = {
      {"", "no-such-charset", ""},  // empty: nothing is converted
      {"\xEF\xBB\xBF", "US-ASCII", ""},
      // UTF-8 is returned unvalidated; other sets refuse illegal bytes.
      {"\xFF", "UTF-8", "\xFF"},
      {"\xFF", nullptr, "\xFF"},
      {"\xFF", "US-ASCII",
       "throws CharacterSetResult: UErrorCode=12 [U_ILLEGAL_CHAR_FOUND] in ucnv_toAlgorithmic [\"\\xFF\"]"},
      {std::string("\xFF\xFE\0\0A\0\0\0", 8), "US-ASCII", "A"},
      {std::string("\xFF\xFE" "A\0", 4), "US-ASCII", "A"},
      {"\xFF\xFE" "A", "US-ASCII",
       "throws CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toAlgorithmic [\"\\x41\"]"},
      // Unassigned characters are substituted, cut sequences refused.
      {"\x82\xA0\x85\x40", "Shift_JIS", "\xE3\x81\x82\xEF\xBF\xBD"},
      {"\x82\xA0\x82", "Shift_JIS",
       "throws CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toAlgorithmic [\"\\x82\"]"},
      {"abc", "no-such-charset", "throws ICUResult UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open"},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string path = dir.Path("f" + std::to_string(index++));
    WriteText(path, c.bytes);
    EXPECT_EQ(ReadOutcome(path, c.defaultName), c.outcome) << path;
  }

  const ConstData<48> utf8 = Name("UTF-8");
  EXPECT_THROW(ReadTextFile(At(dir.Path("missing")), &utf8), FileNotFoundError);
}

// Pseudo-files report no size; they are read to their end all the same,
// each compared with what a stream reads from it. A FIFO stays refused,
// without waiting for a writer.
TEST(ReadTextFile, ReadsPseudoFilesToTheirEndAndRefusesPipes) {
  const ConstData<48> utf8 = Name("UTF-8");
  for (const char* path : {"/proc/self/cmdline", "/proc/self/environ", "/proc/self/comm"}) {
    std::ifstream stream(path, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(stream),
                               std::istreambuf_iterator<char>()};
    ASSERT_FALSE(expected.empty()) << path;
    EXPECT_EQ(Str(ReadTextFile(At(path), &utf8)), expected) << path;
  }

  TempDirectory dir;
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  EXPECT_THROW(ReadTextFile(At(dir.Path("fifo")), &utf8), FilePermissionError);
}

}  // namespace
