/*
 * Table-driven checks of the ASCII helpers: comparison, byte classes, hex digits, upper-casing and
 * the case filters. Rows pair an input with its exact result, and a trace or message names the
 * row, so a failure points at its input. Byte classes are compared with separately written
 * predicates over all 256 values. The filters run twice, once by hand into an output that is too
 * small and once through a helper that carries a long stream.
 */
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "base/pipeline/ascii_case_filters.h"
#include "base/pipeline/data_pumps.h"
#include "base/strings/ascii.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

// Views the bytes of `text` without copying, so the range is good only while the string lives. The
// length comes from size(), which keeps bytes above 0x7F and any NUL.
UTextRange<UTF8> R(const std::string& text) {
  return UTextRange<UTF8>(text.data(), text.data() + text.size());
}

// The result is an exact number, not just a sign: the difference of the first two lowered bytes
// that differ, or 1 or -1 when one text is the start of the other. "ABC" and "abd" give 'c' - 'd'
// = -1; "\xC0" and "\xE0" give 192 - 224 = -32.
TEST(Ascii, CompareIgnoringCase) {
  struct Row {
    std::string a, b;
    int expected;
  } rows[] = {
      {"ABC", "abd", 'c' - 'd'},
      {"abc", "AB", 1},
      {"AB", "abc", -1},
      {"", "", 0},
      {"", "a", -1},
      {"HELLO", "hello", 0},
      {"Z", "[", 'z' - '['},            // lowered before comparing: 'Z' < '[' < 'z'
      {"a\x80", "a\x7F", 1},            // bytes are unsigned: 0x80 sorts after 0x7F
      {"\x80", "a", 0x80 - 'a'},
      {"\xC0", "\xE0", 0xC0 - 0xE0},    // no case above 0x7F
      {"\xFF", "\x01", 0xFF - 0x01},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.a) + " vs " + testing::PrintToString(row.b));
    EXPECT_EQ(Ascii::CompareIgnoringCase(R(row.a), R(row.b)), row.expected);
  }
}

TEST(Ascii, EqualIgnoringCaseAndEqualRanges) {
  struct Row {
    std::string a, b;
    bool ignoringCase, exact;
  } rows[] = {
      {"Content-Type", "content-type", true, false},
      {"abc", "abcd", false, false},
      {"", "", true, true},
      {"", "a", false, false},
      {"abc", "abc", true, true},
      {"abc", "abd", false, false},
      {"\xC4", "\xE4", false, false},  // Latin-1 letters have no case here
      {"\x80", "\x80", true, true},
      {"@", "`", false, false},        // 0x40 and 0x60 are not letters
      {"[", "{", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.a) + " vs " + testing::PrintToString(row.b));
    EXPECT_EQ(Ascii::EqualIgnoringCase(R(row.a), R(row.b)), row.ignoringCase);
    // Both orders are tried, so a check that looked only at the length of its first argument would
    // fail here.
    EXPECT_EQ(Ascii::EqualIgnoringCase(R(row.b), R(row.a)), row.ignoringCase);
    EXPECT_EQ(EqualRanges(R(row.a), R(row.b)), row.exact);
    EXPECT_EQ(EqualRanges(R(row.b), R(row.a)), row.exact);
  }
  // A default range and a range over an empty literal are equal, wherever their pointers lead.
  EXPECT_TRUE(EqualRanges(UTextRange<UTF8>(), UTextRange<UTF8>("")));
}

TEST(Ascii, ClassMembership) {
  // Keeps only the pointer, which is enough because string literals live as long as the program.
  auto in = [](const char* members) {
    return [members](unsigned b) { return b != 0 && std::string(members).find(char(b)) != std::string::npos; };
  };
  auto between = [](unsigned lo, unsigned hi) { return [lo, hi](unsigned b) { return b >= lo && b <= hi; }; };
  // DEL, 0x7F, counts as well as 0x00 to 0x1F: 33 bytes in all.
  auto controls = [](unsigned b) { return b < 0x20 || b == 0x7F; };
  struct Row {
    const char* name;
    const ByteSet& set;
    std::function<bool(unsigned)> member;
  } rows[] = {
      {"Controls", Ascii::Controls(), controls},
      {"Whitespace", Ascii::Whitespace(), in("\t\n\r ")},
      {"Blanks", Ascii::Blanks(), in("\t ")},
      {"Letters", Ascii::Letters(), [=](unsigned b) { return between('A', 'Z')(b) || between('a', 'z')(b); }},
      {"Digits", Ascii::Digits(), between('0', '9')},
      {"HexDigits", Ascii::HexDigits(), [=](unsigned b) { return between('0', '9')(b) || between('a', 'f')(b) || between('A', 'F')(b); }},
      {"WordCharacters", Ascii::WordCharacters(), [=](unsigned b) { return between('0', '9')(b) || between('a', 'z')(b) || between('A', 'Z')(b) || b == '_'; }},
      {"NonWhitespaceControls", Ascii::NonWhitespaceControls, [=](unsigned b) { return controls(b) && !in("\t\n\r")(b); }},
  };
  for (const Row& row : rows) {
    // The counter has to reach 256 to end the loop; a std::uint8_t would wrap from 255 to 0 and
    // run forever.
    for (unsigned b = 0; b != 256; ++b) {
      EXPECT_EQ(row.set.Contains(static_cast<std::uint8_t>(b)), row.member(b)) << row.name << " byte " << b;
    }
  }
  EXPECT_TRUE(Ascii::WordCharacters().Contains('_'));
  EXPECT_FALSE(Ascii::WordCharacters().Contains('-'));
  // Whitespace here is TAB, LF, CR and space only. Form feed and vertical tab fall among the
  // non-whitespace controls instead.
  EXPECT_FALSE(Ascii::Whitespace().Contains('\f'));
  EXPECT_FALSE(Ascii::Whitespace().Contains('\v'));
  EXPECT_TRUE(Ascii::NonWhitespaceControls.Contains('\v'));
}

TEST(Ascii, HexDigitsAndUpperCase) {
  const std::string digits = "0123456789abcdef";
  for (unsigned v = 0; v != 16; ++v) {
    EXPECT_EQ(Ascii::HexDigitCharacter(v), digits[v]);
    EXPECT_EQ(Ascii::HexDigitValue(digits[v]), static_cast<int>(v));
    // Either case decodes to the same value: 'b' and 'B' both give 11. toupper leaves '0' to '9'
    // alone.
    EXPECT_EQ(Ascii::HexDigitValue(static_cast<char>(std::toupper(digits[v]))), static_cast<int>(v));
  }
  EXPECT_EQ(Ascii::HexDigitCharacter(11), 'b');
  EXPECT_EQ(Ascii::UpperCaseString(R("abc-XYZ_\xE4{}")), "ABC-XYZ_\xE4{}");
  EXPECT_EQ(Ascii::UpperCaseString(R("")), "");
}

// The filters stop quietly when the output is full; unread input stays.
TEST(Ascii, CaseFiltersStopWhenTheOutputIsFull) {
  // Ten bytes meet room for four: "ABCd" is consumed and the six bytes "eFGHIJ" stay unread.
  const std::string input = "ABCdeFGHIJ";
  struct Row {
    const char* name;
    // One callable type lets the function and both filter objects share the loop, the raising
    // filter included.
    std::function<void(ConstByteCursor&, ByteCursor&)> lower;
    const char* expected;
  } rows[] = {
      {"LowerCase", Ascii::LowerCase, "abcd"},
      {"CaseLoweringFilter", [](ConstByteCursor& in, ByteCursor& out) { Ascii::CaseLoweringFilter::Instance().Filter(in, out); }, "abcd"},
      {"CaseRaisingFilter", [](ConstByteCursor& in, ByteCursor& out) { Ascii::CaseRaisingFilter::Instance().Filter(in, out); }, "ABCD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::uint8_t buffer[8] = {};
    ConstByteCursor in{BytesOf(input), EndOf(input)};
    // The output window ends halfway through the buffer, so buffer[4] stays 0 only if nothing is
    // written beyond the window.
    ByteCursor out{buffer, buffer + 4};
    row.lower(in, out);
    EXPECT_EQ(out.position, buffer + 4);
    EXPECT_EQ(in.Remaining(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), row.expected);
    EXPECT_EQ(buffer[4], 0);
  }
  // A full output leaves nothing pending in the filter: it reports idle though input was left
  // over.
  EXPECT_TRUE(Ascii::CaseLoweringFilter::Instance().IsIdle());
}

// A stream longer than the filterer's buffer passes whole.
TEST(Ascii, CaseFiltersOverALongStream) {
  std::string input;
  // 3000 is 11 * 256 + 184, so each byte value comes by at least eleven times, NUL and the bytes
  // above 0x7F included.
  for (int i = 0; i != 3000; ++i) input += static_cast<char>(i % 256);
  std::string lowered = input, raised = input;
  // 'A' is 65 and 'a' is 97, hence the 32. Bytes above 0x7F miss both letter ranges whether char
  // is signed or not.
  for (char& c : lowered) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (char& c : raised) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  // The whole output is compared, so a byte lost or repeated between two buffer fills would show.
  EXPECT_EQ(FilterToString(BytesOf(input), EndOf(input), Ascii::CaseLoweringFilter::Instance()), lowered);
  EXPECT_EQ(FilterToString(BytesOf(input), EndOf(input), Ascii::CaseRaisingFilter::Instance()), raised);
}

}  // namespace
