#include "base/errors/utf_conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/errors/charset_conversion_result.h"
#include "base/errors/windows_error.h"
#include "win32/code_page_conversion.h"
#include "win32/last_error.h"

namespace {

std::u16string Units(const UTextRange<UTF16>& text) { return std::u16string(text.begin(), text.end()); }
std::string Bytes(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// Malformed and boundary UTF-8, with the UTF-16 that Python's
// bytes.decode('utf-8', 'replace') gives for it (one U+FFFD per maximal
// subpart of an ill-formed sequence), and whether a strict decode succeeds.
struct DecodeCase {
  const char* name;
  const char* bytes;
  bool valid;
  std::vector<char16_t> expected;
};

const DecodeCase kDecodeCases[] = {
    {"truncated three-byte", "\xE2\x82", false, {0xFFFD}},
    {"truncated four-byte", "\xF0\x9F\x98", false, {0xFFFD}},
    {"truncated at the end", "\x61\xC3", false, {0x0061, 0xFFFD}},
    {"truncated before ASCII", "\xE2\x82\x61\xF0\x9F\x62", false, {0xFFFD, 0x0061, 0xFFFD, 0x0062}},
    {"overlong two-byte, C0", "\xC0\xAF", false, {0xFFFD, 0xFFFD}},
    {"overlong two-byte, C1", "\xC1\xBF", false, {0xFFFD, 0xFFFD}},
    {"overlong three-byte", "\xE0\x80\xAF", false, {0xFFFD, 0xFFFD, 0xFFFD}},
    {"overlong four-byte", "\xF0\x80\x80\xAF", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"high surrogate", "\xED\xA0\x80", false, {0xFFFD, 0xFFFD, 0xFFFD}},
    {"low surrogate", "\xED\xBF\xBF", false, {0xFFFD, 0xFFFD, 0xFFFD}},
    {"surrogate pair encoded separately", "\xED\xA0\xBD\xED\xB8\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"lead byte F5", "\xF5\x80\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"five-byte form", "\xF8\x88\x80\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"six-byte form", "\xFC\x84\x80\x80\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"bytes FE FF", "\xFE\xFF", false, {0xFFFD, 0xFFFD}},
    {"stray continuation bytes", "\x80\xBF", false, {0xFFFD, 0xFFFD}},
    {"several truncations in a row", "\x78\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x79", false, {0x0078, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x0079}},
    {"boundary scalars, all valid", "\xF4\x8F\xBF\xBF\xEF\xBF\xBF\xED\x9F\xBF\xEE\x80\x80", true, {0xDBFF, 0xDFFF, 0xFFFF, 0xD7FF, 0xE000}},
    {"valid mixed script, then truncated", "\x68\xC3\xA9\xD0\xB6\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3", false, {0x0068, 0x00E9, 0x0436, 0x4E2D, 0xD83D, 0xDE00, 0xFFFD}},
};

TEST(UTFConversions, MalformedUTF8IsReplacedAsPythonDoes) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    std::u16string expected(c.expected.begin(), c.expected.end());
    EXPECT_EQ(Units(UTF8ToUTF16(UTextRange<UTF8>(c.bytes))), expected);
    EXPECT_EQ(Units(AnsiToUTF16(UTextRange<UTF8>(c.bytes))), expected);
  }
}

TEST(UTFConversions, StrictDecodingRefusesWhatIsMalformed) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    UTextRange<UTF8> bytes(c.bytes);
    if (c.valid) {
      EXPECT_EQ(Units(TranscodeU8ToU16(bytes)),
                std::u16string(c.expected.begin(), c.expected.end()));
      continue;
    }
    try {
      TranscodeU8ToU16(bytes);
      ADD_FAILURE() << "no exception";
    } catch (const WindowsCharacterSetResult& e) {
      EXPECT_EQ(e.Code(), 1113u);
      EXPECT_EQ(e.Function(), "TranscodeU8ToU16");
      EXPECT_FALSE(e.Succeeded());
    }
  }
}

TEST(UTFConversions, StrictEncodingRefusesUnpairedSurrogates) {
  const std::u16string cases[] = {
      u"\xD800",              // lone high surrogate
      u"a\xDC00",             // lone low surrogate
      u"\xDC00\xD800",        // a pair in the wrong order
      u"\xD83D" u"b",         // high surrogate followed by a letter
  };
  for (const std::u16string& text : cases) {
    try {
      TranscodeU16ToU8(UTextRange<UTF16>(text.data(), text.data() + text.size()));
      ADD_FAILURE() << "no exception for a text of " << text.size() << " units";
    } catch (const WindowsCharacterSetResult& e) {
      EXPECT_EQ(e.Code(), 1113u);
      EXPECT_EQ(e.Function(), "TranscodeU16ToU8");
    }
  }
  // Without the strict flag the same text is replaced, as the plain form does.
  std::u16string lone = u"x\xD800y";
  UTextRange<UTF16> range(lone.data(), lone.data() + lone.size());
  EXPECT_EQ(Bytes(TranscodeU16ToU8(range, 0)), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Bytes(UTF16ToUTF8(range)), "x\xEF\xBF\xBDy");
  // The ANSI code page here is UTF-8: what it cannot show is a lone
  // surrogate, which becomes its default character, not an error.
  EXPECT_EQ(Bytes(UTF16ToAnsi(range)), "x\xEF\xBF\xBDy");
}

TEST(UTFConversions, MixedScriptTextRoundTrips) {
  const UTextRange<UTF8> text("ASCII, Latin \xC3\xA9\xC3\xB8, Cyrillic \xD0\xB6\xD0\xB8, "
                              "CJK \xE4\xB8\xAD\xE6\x96\x87, emoji \xF0\x9F\x98\x80");
  CopiedUString<UTF16> wide = UTF8ToUTF16(text);
  EXPECT_EQ(Units(wide), u"ASCII, Latin \u00E9\u00F8, Cyrillic \u0436\u0438, "
                         u"CJK \u4E2D\u6587, emoji \U0001F600");
  EXPECT_EQ(Bytes(UTF16ToUTF8(wide)), Bytes(text));
  EXPECT_EQ(Bytes(TranscodeU16ToU8(wide)), Bytes(text));
  EXPECT_EQ(Units(TranscodeU8ToU16(text)), Units(wide));
  EXPECT_EQ(Bytes(AnsiToUTF8(text.begin(), text.end())), Bytes(text));
  EXPECT_EQ(Bytes(UTF8ToAnsi(text)), Bytes(text));
  EXPECT_EQ(UTF8ToAnsiStdString(text), Bytes(text));
  CopiedUString<UTF8> terminated = UTF8ToAnsiTerminated(text);
  EXPECT_EQ(Bytes(terminated), Bytes(text));
  EXPECT_EQ(*terminated.end(), '\0');
}

// Every conversion gives an empty string for an empty input without a
// system call (a call with length 0 would fail and set the last error).
TEST(UTFConversions, EmptyInputMakesNoSystemCall) {
  const UTextRange<UTF8> empty8;
  const UTextRange<UTF16> empty16;
  win32::SetLastError(0);
  EXPECT_TRUE(UTF8ToUTF16(empty8).IsEmpty());
  EXPECT_TRUE(UTF16ToUTF8(empty16).IsEmpty());
  EXPECT_TRUE(AnsiToUTF16(empty8).IsEmpty());
  EXPECT_TRUE(UTF16ToAnsi(empty16).IsEmpty());
  EXPECT_TRUE(AnsiToUTF8(nullptr, nullptr).IsEmpty());
  EXPECT_TRUE(TranscodeU16ToU8(empty16).IsEmpty());
  EXPECT_TRUE(TranscodeU8ToU16(empty8).IsEmpty());
  EXPECT_EQ(WideCharsFromMultiByte(win32::CP_UTF8, 0, "", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteFromWideChars(win32::CP_UTF8, 0, u"", 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(win32::GetLastError(), 0u);
}

// Up to 64 units the result lives inside the string; beyond, in a heap
// buffer of exactly the converted length.
TEST(UTFConversions, ResultIsInlineUpTo64UnitsThenExact) {
  for (std::size_t length : {std::size_t{64}, std::size_t{65}, std::size_t{1000}}) {
    SCOPED_TRACE(length);
    std::string ascii(length, 'a');
    std::u16string wide(length, u'a');
    UTextRange<UTF8> text8(ascii.data(), ascii.data() + ascii.size());
    UTextRange<UTF16> text16(wide.data(), wide.data() + wide.size());
    std::size_t capacity = length < 64 ? 64 : length;
    for (const CopiedUString<UTF16>& s : {UTF8ToUTF16(text8), TranscodeU8ToU16(text8)}) {
      EXPECT_EQ(Units(s), wide);
      EXPECT_EQ(s.Capacity(), capacity);
      EXPECT_EQ(s.IsInline(), length <= 64);
    }
    for (const CopiedUString<UTF8>& s : {UTF16ToUTF8(text16), TranscodeU16ToU8(text16)}) {
      EXPECT_EQ(Bytes(s), ascii);
      EXPECT_EQ(s.Capacity(), capacity);
      EXPECT_EQ(s.IsInline(), length <= 64);
    }
  }
}

// The system calls take int lengths: a longer text is refused before any
// call, never cut short. The ranges below only carry a length: their units
// are never read, so no memory stands behind them.
template <class Unit>
const Unit* PastEnd(const Unit* begin, std::size_t units) {
  return reinterpret_cast<const Unit*>(reinterpret_cast<std::uintptr_t>(begin) + units * sizeof(Unit));
}

TEST(UTFConversions, TextLongerThanIntMaxIsRefused) {
  static const char byte = 'a';
  static const char16_t unit = u'a';
  const std::size_t tooLong = static_cast<std::size_t>(INT_MAX) + 1;
  UTextRange<UTF8> text8(&byte, PastEnd(&byte, tooLong));
  UTextRange<UTF16> text16(&unit, PastEnd(&unit, tooLong));
  try {
    UTF8ToUTF16(text8);
    ADD_FAILURE() << "no exception";
  } catch (const Windows::Error& e) {
    EXPECT_EQ(e.Code(), 534u);
  }
  try {
    UTF16ToAnsi(text16);
    ADD_FAILURE() << "no exception";
  } catch (const Windows::Error& e) {
    EXPECT_EQ(e.Code(), 534u);
  }
  try {
    TranscodeU8ToU16(text8);
    ADD_FAILURE() << "no exception";
  } catch (const WindowsCharacterSetResult& e) {
    EXPECT_EQ(e.Code(), 534u);
    EXPECT_EQ(e.Function(), "TranscodeU8ToU16");
  }
  try {
    TranscodeU16ToU8(text16);
    ADD_FAILURE() << "no exception";
  } catch (const WindowsCharacterSetResult& e) {
    EXPECT_EQ(e.Code(), 534u);
    EXPECT_EQ(e.Function(), "TranscodeU16ToU8");
  }
}

// The wrappers pass a failing call's last error on as Windows::Error, and
// return 0 when the last error is 0.
TEST(UTFConversions, WrappersThrowTheLastError) {
  char16_t wide[4];
  char narrow[4];
  try {
    WideCharsFromMultiByte(win32::CP_UTF8, 0x4, "abc", 3, wide, 4);  // unsupported flag
    ADD_FAILURE() << "no exception";
  } catch (const Windows::Error& e) {
    EXPECT_EQ(e.Code(), 1004u);
    EXPECT_EQ(e.Module(), nullptr);
  }
  try {
    MultiByteFromWideChars(win32::CP_UTF8, 0, u"abcdef", 6, narrow, 4, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Windows::Error& e) {
    EXPECT_EQ(e.Code(), 122u);  // the destination is too small
  }
  EXPECT_EQ(WideCharsFromMultiByte(win32::CP_UTF8, 0, "abc", 3, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide, 3), u"abc");

  win32::SetLastError(0);
  EXPECT_EQ(Windows::ThrowLastError(nullptr), 0u);
  win32::SetLastError(5);
  EXPECT_THROW(Windows::ThrowLastError(nullptr), Windows::Error);
}

}  // namespace
