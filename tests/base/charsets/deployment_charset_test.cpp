// The deployment character set and putting UTF-8 text into a named set.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/charsets/charset_names.h"
#include "base/charsets/deployment_charset.h"

namespace {

constexpr ICUConverter::CharacterAction kStop = ICUConverter::Stop;
constexpr ICUConverter::CharacterAction kEscape = ICUConverter::Escape;
constexpr ICUConverter::CharacterAction kSubstitute = ICUConverter::Substitute;

ConstData<48> Name(const char* text) { return ConstData<48>(UTextRange<UTF8>(text)); }
std::string Str(const ConstData<48>& name) { return std::string(name.Text().begin(), name.Text().end()); }
UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

TEST(DeploymentCharset, StartsAsUSASCIIAndTakesTheCanonicalName) {
  EXPECT_EQ(Str(DeploymentCharsetName()), "US-ASCII");
  EXPECT_EQ(Str(DefaultConverterCharsetName()), "US-ASCII");
  EXPECT_EQ(Str(UTF8CharsetName()), "UTF-8");

  const std::pair<const char*, std::string> cases[] = {
      {"windows-1252", "windows-1252"},
      {"cp1252", "windows-1252"},
      {"Shift_JIS", "Shift_JIS"},
      {"ks_c_5601-1987", "windows-949-2000"},
      {"latin1", "ISO_8859-1:1987"},
      {"US-ASCII", "ANSI_X3.4-1968"},
      // Unknown and empty names give ICU's default converter, unreported.
      {"no-such-charset", DefaultCharsetName()},
      {"", DefaultCharsetName()},
  };
  for (const auto& [name, canonical] : cases) {
    SetDeploymentCharset(name);
    EXPECT_EQ(Str(DeploymentCharsetName()), canonical) << name;
    EXPECT_EQ(Str(DefaultConverterCharsetName()), DefaultCharsetName()) << name;
  }
  EXPECT_EQ(Str(UTF8CharsetName()), "UTF-8");
}

// A name set for later is found on the first read of either name, once,
// with the same outcome as at once; a failure reaches the reader and the
// next read tries again; SetDeploymentCharset drops what was left for later.
TEST(DeploymentCharset, NameSetForLaterIsFoundOnFirstRead) {
  SetDeploymentCharset("windows-1252");
  int calls = 0;
  SetDeploymentCharsetLater([&calls] {
    ++calls;
    return std::string("cp1252");
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Str(DefaultConverterCharsetName()), DefaultCharsetName());
  EXPECT_EQ(Str(DeploymentCharsetName()), "windows-1252");
  EXPECT_EQ(calls, 1);

  bool fail = true;
  SetDeploymentCharsetLater([&fail]() -> std::string {
    if (fail) throw std::runtime_error("not yet");
    return "Shift_JIS";
  });
  EXPECT_THROW(DeploymentCharsetName(), std::runtime_error);
  fail = false;
  EXPECT_EQ(Str(DeploymentCharsetName()), "Shift_JIS");

  SetDeploymentCharsetLater([]() -> std::string { throw std::runtime_error("dropped"); });
  SetDeploymentCharset("US-ASCII");
  EXPECT_EQ(Str(DeploymentCharsetName()), "ANSI_X3.4-1968");
}

TEST(EncodeText, LabelsWithTheCanonicalNameOrThrows) {
  struct Case {
    const char* charset;
    std::string text;
    ICUConverter::CharacterAction action;
    std::string bytes;  // expected, or the text of what is thrown
    const char* label;  // null: a failure
  };
  const Case cases[] = {
      {"windows-1252", "abc", kStop, "abc", "windows-1252"},
      {"US-ASCII", "abc", kStop, "abc", "ANSI_X3.4-1968"},
      {"Shift_JIS", "abc", kStop, "abc", "Shift_JIS"},
      {"utf8", "h\xC3\xA9", kStop, "h\xC3\xA9", "UTF-8"},
      {"windows-1252", "caf\xC3\xA9 \xE2\x82\xAC", kStop, "caf\xE9 \x80", "windows-1252"},
      {"windows-949-2000", "\xED\x95\x9C\xEA\xB5\xAD", kStop, "\xC7\xD1\xB1\xB9", "windows-949-2000"},
      {"ISO-8859-1", "", kStop, "", "ISO_8859-1:1987"},
      {"US-ASCII", "\xC3\xA9", kSubstitute, "?", "ANSI_X3.4-1968"},
      {"US-ASCII", "\xC3\xA9", kEscape, "{U+00E9}", "ANSI_X3.4-1968"},
      {"US-ASCII", "\xC3\xA9", kStop,
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x00E9\"]", nullptr},
      // A zero-width space is refused, not dropped.
      {"windows-1252", "ab\xE2\x80\x8B" "c", kStop,
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x200B\"]", nullptr},
      {"US-ASCII", "a\xC3", kSubstitute,
       "CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toUChars [\"\\xC3\"]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.text);
    try {
      EncodedData data = EncodeText(Name(c.charset), Text(c.text), c.action);
      ASSERT_NE(c.label, nullptr);
      EXPECT_EQ(std::string(data.begin(), data.end()), c.bytes);
      EXPECT_EQ(Str(data.Charset()), c.label);
    } catch (const CharacterSetResult& failure) {
      EXPECT_EQ(c.label, nullptr);
      EXPECT_EQ(failure.what(), c.bytes);
    }
  }
  try {
    EncodeText(Name("no-such-charset"), Text("abc"), kStop);
    ADD_FAILURE() << "no exception";
  } catch (const CharacterSetResult&) {
    ADD_FAILURE() << "an open failure is an ICUResult";
  } catch (const ICUResult& failure) {
    EXPECT_STREQ(failure.what(), "UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open");
  }
}

TEST(CheckTextEncodable, ReturnsTheOutcome) {
  struct Case {
    std::string text;
    const char* target;
    const char* outcome;  // null: success
  };
  const Case cases[] = {
      {"abc", "US-ASCII", nullptr},
      {"", "US-ASCII", nullptr},
      {"caf\xC3\xA9 \xE2\x82\xAC", "windows-1252", nullptr},
      {"\xE3\x81\x82", "Shift_JIS", nullptr},
      {"\xED\x95\x9C", "windows-949-2000", nullptr},
      {"\xC3\xA9", "UTF-8", nullptr},
      {"\xC3\xA9", "utf8", nullptr},
      {"\xC3\xA9", "US-ASCII",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x00E9\"]"},
      {"\xE3\x81\x82", "windows-1252",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x3042\"]"},
      {"site\xE2\x80\x8B", "windows-1252",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x200B\"]"},
      {"\xE2\x82\xAC", "ISO-8859-1",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in ucnv_fromUChars [\"\\x20AC\"]"},
      // Ill-formed UTF-8: into UTF-8 the validation finds it, into another
      // set the UTF-8 converter does.
      {"abc\xC3", "UTF-8", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] [\"\\xC3\"]"},
      {"a\xED\xA0\x80", "UTF-8", "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] [\"\\xED\"]"},
      {"abc\xC3", "windows-1252",
       "CharacterSetResult: UErrorCode=11 [U_TRUNCATED_CHAR_FOUND] in ucnv_toUChars [\"\\xC3\"]"},
      {"abc", "no-such-charset", "CharacterSetResult: UErrorCode=4 [U_FILE_ACCESS_ERROR] in ucnv_open"},
      // The bytes must read back as the text: these sets write the
      // private-use U+F86F as the bytes of U+2116, without an error.
      {"a\xEF\xA1\xAF" "b", "Shift_JIS",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in CheckTextEncodable [\"\\xF86F\"]"},
      {"a\xEF\xA1\xAF", "windows-31j",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in CheckTextEncodable [\"\\xF86F\"]"},
      {"\xE6\x97\xA5\xEF\xA1\xAF", "ISO-2022-JP",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in CheckTextEncodable [\"\\xF86F\"]"},
      // Big5-HKSCS writes U+E000 as the bytes of U+20547.
      {"\xE4\xB8\xAD\xEE\x80\x80", "Big5-HKSCS",
       "CharacterSetResult: UErrorCode=10 [U_INVALID_CHAR_FOUND] in CheckTextEncodable [\"\\xE000\"]"},
      // What reads back: U+2116 itself, a byte-order mark the set writes
      // and reads, the switches of stateful sets, a character beyond U+FFFF.
      {"a\xE2\x84\x96" "b", "Shift_JIS", nullptr},
      {"\xC3\xA9", "UTF-16", nullptr},
      {"\xEF\xBB\xBF\xC3\xA9", "UTF-16", nullptr},
      {"\xE6\x97\xA5" "a\xE6\x97\xA5", "ISO-2022-JP", nullptr},
      {"\xE7\xA7\x91", "HZ-GB-2312", nullptr},
      {"\xF0\x9F\x98\x80", "GB18030", nullptr},
  };
  for (const Case& c : cases) {
    CharacterSetResult result = CheckTextEncodable(Text(c.text), Name(c.target));
    if (c.outcome == nullptr) {
      EXPECT_TRUE(result.Succeeded()) << c.target << ": " << result.what();
    } else {
      EXPECT_STREQ(result.what(), c.outcome) << c.target;
    }
  }
}

}  // namespace
