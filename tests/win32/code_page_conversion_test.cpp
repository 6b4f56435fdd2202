/*
 * Tests the conversions between UTF-8 and UTF-16, through the Windows calls and through the codec
 * functions Utf8ToUtf16 and Utf16ToUtf8. Malformed input is run twice: without flags it must come
 * out with U+FFFD in place of the bad parts, and with the strict flag it must be refused with
 * ERROR_NO_UNICODE_TRANSLATION. Widen and Narrow wrap the usual pair of calls, one for the size
 * and one for the text, so these tests also check that both agree. The later tests cover a full
 * round trip, exact buffer sizes and refused arguments.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win32/code_page_conversion.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

using namespace win32;

namespace {

struct DecodeCase {
  // Built with an explicit length, as a row may hold NUL bytes that would end a plain literal
  // early.
  std::string utf8;
  std::u16string replaced;  // Python: bytes.decode('utf-8', 'replace')
  // True if strict decoding accepts the bytes, in which case the text above is the exact
  // translation. Noncharacters such as U+FFFE count as valid.
  bool valid;
};

// Truncated sequences, overlongs, encoded surrogates, bytes F5..FF, C0/C1,
// noncharacters, and errors at the edges of the sixteen-byte ASCII blocks.
// The expected texts were made by Python's bytes.decode('utf-8', 'replace').
const std::vector<DecodeCase>& Corpus() {
  // One U+FFFD stands for the longest run that could begin a valid sequence. E1 80 41 gives one
  // and then "A", since E1 80 was a good start. E0 80 80 gives three: 80 may not follow E0, so E0
  // stands alone and each stray 80 counts by itself. In the long mixed row F1 80 80, E1 80 and C2
  // give one each, three between "a" and "b".
  static const std::vector<DecodeCase> corpus = {
      {std::string("\x80", 1), std::u16string(u"\ufffd", 1), false},
      {std::string("\xbf", 1), std::u16string(u"\ufffd", 1), false},
      {std::string("\x80\x80\x80", 3), std::u16string(u"\ufffd\ufffd\ufffd", 3), false},
      {std::string("\xc0\x80", 2), std::u16string(u"\ufffd\ufffd", 2), false},
      {std::string("\xc1\xbf", 2), std::u16string(u"\ufffd\ufffd", 2), false},
      {std::string("\xc2", 1), std::u16string(u"\ufffd", 1), false},
      {std::string("\xc2\x41", 2), std::u16string(u"\ufffdA", 2), false},
      {std::string("\xdf\xbf", 2), std::u16string(u"\u07ff", 1), true},
      {std::string("\xe0\x80\x80", 3), std::u16string(u"\ufffd\ufffd\ufffd", 3), false},
      {std::string("\xe0\x9f\xbf", 3), std::u16string(u"\ufffd\ufffd\ufffd", 3), false},
      {std::string("\xe0\xa0", 2), std::u16string(u"\ufffd", 1), false},
      {std::string("\xe0\xa0\x80", 3), std::u16string(u"\u0800", 1), true},
      {std::string("\xe1\x80", 2), std::u16string(u"\ufffd", 1), false},
      {std::string("\xe1\x80\x41", 3), std::u16string(u"\ufffdA", 2), false},
      {std::string("\xed\xa0\x80", 3), std::u16string(u"\ufffd\ufffd\ufffd", 3), false},
      {std::string("\xed\xbf\xbf", 3), std::u16string(u"\ufffd\ufffd\ufffd", 3), false},
      {std::string("\xed\xb0\x80", 3), std::u16string(u"\ufffd\ufffd\ufffd", 3), false},
      {std::string("\xed\x9f\xbf", 3), std::u16string(u"\ud7ff", 1), true},
      {std::string("\xed\xa0\xbd\xed\xb8\x80", 6), std::u16string(u"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd", 6), false},
      {std::string("\xef\xbf\xbe", 3), std::u16string(u"\ufffe", 1), true},
      {std::string("\xef\xbf\xbf", 3), std::u16string(u"\uffff", 1), true},
      {std::string("\xef\xb7\x90", 3), std::u16string(u"\ufdd0", 1), true},
      {std::string("\xf0\x80\x80\x80", 4), std::u16string(u"\ufffd\ufffd\ufffd\ufffd", 4), false},
      {std::string("\xf0\x8f\xbf\xbf", 4), std::u16string(u"\ufffd\ufffd\ufffd\ufffd", 4), false},
      {std::string("\xf0\x90\x80", 3), std::u16string(u"\ufffd", 1), false},
      {std::string("\xf0\x90\x80\x80", 4), std::u16string(u"\U00010000", 2), true},
      {std::string("\xf0\x9f\x98", 3), std::u16string(u"\ufffd", 1), false},
      {std::string("\xf4\x8f\xbf\xbf", 4), std::u16string(u"\U0010ffff", 2), true},
      {std::string("\xf4\x90\x80\x80", 4), std::u16string(u"\ufffd\ufffd\ufffd\ufffd", 4), false},
      {std::string("\xf5\x80\x80\x80", 4), std::u16string(u"\ufffd\ufffd\ufffd\ufffd", 4), false},
      {std::string("\xf7\xbf\xbf\xbf", 4), std::u16string(u"\ufffd\ufffd\ufffd\ufffd", 4), false},
      {std::string("\xf8\x88\x80\x80\x80", 5), std::u16string(u"\ufffd\ufffd\ufffd\ufffd\ufffd", 5), false},
      {std::string("\xfc\x84\x80\x80\x80\x80", 6), std::u16string(u"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd", 6), false},
      {std::string("\xfe", 1), std::u16string(u"\ufffd", 1), false},
      {std::string("\xff", 1), std::u16string(u"\ufffd", 1), false},
      {std::string("\xfe\xfe\xff\xff", 4), std::u16string(u"\ufffd\ufffd\ufffd\ufffd", 4), false},
      {std::string("\x61\xf1\x80\x80\xe1\x80\xc2\x62\x80\x63\x80\xbf\x64", 13), std::u16string(u"a\ufffd\ufffd\ufffdb\ufffdc\ufffd\ufffdd", 10), false},
      {std::string("\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x61\x62\x63\x64\x65\x66\x80", 17), std::u16string(u"0123456789abcdef\ufffd", 17), false},
      {std::string("\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x61\x62\x63\x64\x65\xc3\xa9\x66\x67\x68\x69\x6a\x6b\x6c\x6d\x6e\x6f\x70\x71\xe2\x82", 31), std::u16string(u"0123456789abcde\u00e9fghijklmnopq\ufffd", 29), false},
      {std::string("\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6a\x6b\x6c\x6d\x6e\x6f\x70\x71\x72\x73\x74\x75\xff\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x61\x62\x63\x64\x65\x66", 48), std::u16string(u"0123456789abcdefghijklmnopqrstu\ufffd0123456789abcdef", 48), false},
      {std::string("\xe2\x82\xac\xf0\x9f\x98\x80\x20\x74\x65\x78\x74", 12), std::u16string(u"\u20ac\U0001f600 text", 8), true},
      {std::string("\x00\x80\x00", 3), std::u16string(u"\x00\ufffd\x00", 3), false},
  };
  return corpus;
}

// Asks for the size, then converts into a buffer of just that size. A size of 0 means failure and
// yields the marker text, with the reason in error. The text must not be empty, because a length
// of 0 is itself refused.
std::u16string Widen(UINT codePage, DWORD flags, const std::string& text, DWORD& error) {
  SetLastError(0);
  const int size =
      MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // Read before the second call, which could change it; error therefore describes the size query
  // only.
  error = GetLastError();
  if (size == 0) return u"<failed>";
  // The filler makes a unit that was counted but not written show up in the caller's comparison.
  std::u16string out(static_cast<std::size_t>(size), u'#');
  const int written = MultiByteToWideChar(codePage, flags, text.data(),
                                          static_cast<int>(text.size()), out.data(), size);
  EXPECT_EQ(written, size);
  return out;
}

// The reverse of Widen, with the same two calls and the same failure marker. Both
// default-character arguments stay null, since UTF-8 conversions refuse them, as the last test
// checks.
std::string Narrow(UINT codePage, DWORD flags, const std::u16string& text, DWORD& error) {
  SetLastError(0);
  const int size = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  error = GetLastError();
  if (size == 0) return "<failed>";
  std::string out(static_cast<std::size_t>(size), '#');
  const int written = WideCharToMultiByte(codePage, flags, text.data(),
                                          static_cast<int>(text.size()), out.data(), size,
                                          nullptr, nullptr);
  EXPECT_EQ(written, size);
  return out;
}

}  // namespace

TEST(MultiByteToWideChar, MalformedInputIsReplacedPerMaximalSubpartOrRefused) {
  for (const DecodeCase& c : Corpus()) {
    const std::string where = ::testing::PrintToString(c.utf8);
    // Both must behave alike, because the ANSI code page is UTF-8 here.
    for (UINT codePage : {CP_UTF8, CP_ACP}) {
      DWORD error = 0;
      EXPECT_EQ(Widen(codePage, 0, c.utf8, error), c.replaced) << where;
      const std::u16string strict = Widen(codePage, MB_ERR_INVALID_CHARS, c.utf8, error);
      if (c.valid) {
        EXPECT_EQ(strict, c.replaced) << where;
      } else {
        // The size query already refuses the input, so a caller learns of it before allocating
        // anything.
        EXPECT_EQ(error, ERROR_NO_UNICODE_TRANSLATION) << where;
        // The conversion into a buffer refuses the input as well.
        std::u16string buffer(64, u'#');
        // Clears the same code left by the size query, so the check below sees this call's own.
        // The buffer's 64 units exceed the longest expected text, 48, so lack of room cannot be
        // the cause.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, c.utf8.data(),
                                      static_cast<int>(c.utf8.size()), buffer.data(), 64),
                  0)
            << where;
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION) << where;
      }
    }
    std::u16string out;
    // The codec functions have no replacing mode: they report validity, and the output is compared
    // only when they succeed.
    EXPECT_EQ(Utf8ToUtf16(c.utf8.data(), c.utf8.size(), out), c.valid) << where;
    if (c.valid) {
      EXPECT_EQ(out, c.replaced) << where;
    }
  }
}

TEST(WideCharToMultiByte, LoneSurrogatesAreReplacedOrRefused) {
  struct Case {
    // A high surrogate counts only with a low one right after it. In D800 D800 DC00 the first is
    // alone and becomes EF BF BD, while the second pairs up to U+10000, F0 90 80 80. DC00 D800 has
    // the right halves in the wrong order, so both are replaced.
    std::u16string utf16;
    // Some literals are split in two because a hex escape takes every hex digit that follows:
    // without the split, the "b" after \xBD would become part of the escape.
    std::string replaced;
    bool valid;
  } cases[] = {
      {u"a\xD800", "a\xEF\xBF\xBD", false},
      {std::u16string(1, u'\xDC00') + u"b", "\xEF\xBF\xBD" "b", false},
      {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80", false},
      {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD", false},
      {u"0123456789abcdef\xDBFF", "0123456789abcdef\xEF\xBF\xBD", false},
      {u"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF", true},
      {u"\xFFFE\xFDD0", "\xEF\xBF\xBE\xEF\xB7\x90", true},
      {u"\x7F\x80\x7FF\x800", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80", true},
      {u"0123456789\u00e9abcdefghijklmnop\u20ac", "0123456789\xC3\xA9" "abcdefghijklmnop\xE2\x82\xAC",
       true},
  };
  for (const Case& c : cases) {
    const std::string where = ::testing::PrintToString(c.replaced);
    DWORD error = 0;
    EXPECT_EQ(Narrow(CP_UTF8, 0, c.utf16, error), c.replaced) << where;
    EXPECT_EQ(Narrow(CP_ACP, 0, c.utf16, error), c.replaced) << where;
    const std::string strict = Narrow(CP_UTF8, WC_ERR_INVALID_CHARS, c.utf16, error);
    if (c.valid) {
      EXPECT_EQ(strict, c.replaced) << where;
    } else {
      // Only the code is compared, as the returned text is just Narrow's failure marker.
      EXPECT_EQ(error, ERROR_NO_UNICODE_TRANSLATION) << where;
    }
    std::string out;
    EXPECT_EQ(Utf16ToUtf8(c.utf16.data(), c.utf16.size(), out), c.valid) << where;
    if (c.valid) {
      EXPECT_EQ(out, c.replaced) << where;
    }
  }
}

TEST(CodePageConversion, EveryScalarValueRoundTrips) {
  std::u16string all;
  // Ends at 65536 - 2048 = 63488, and the count for the planes above at 1048576. The UTF-8 size
  // expected below is thus 128 + 3840 + 184320 + 4194304 = 4382592 bytes.
  std::size_t bmp = 0;
  std::size_t supplementary = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are not scalar values and have no valid UTF-8 form; one of them would make the
    // strict conversions fail.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      all.push_back(static_cast<char16_t>(c));
      ++bmp;
    } else {
      // The 20 bits above 0x10000 are split into two tens. For U+1F600 the rest is 0xF600: its
      // upper part 0x3D gives D83D, its lower part 0x200 gives DE00.
      all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      ++supplementary;
    }
  }
  std::string utf8;
  ASSERT_TRUE(Utf16ToUtf8(all.data(), all.size(), utf8));
  // 128 one-byte, 1920 two-byte, the rest of the BMP three-byte, four bytes above.
  EXPECT_EQ(utf8.size(), 128 + 1920 * 2 + (bmp - 2048) * 3 + supplementary * 4);
  std::u16string back;
  ASSERT_TRUE(Utf8ToUtf16(utf8.data(), utf8.size(), back));
  EXPECT_EQ(back, all);

  DWORD error = 0;
  // The same data through the Windows calls, whose lengths are int; 4382592 bytes and 2160640
  // units both fit. The text starts with U+0000, so it needs explicit lengths rather than -1.
  EXPECT_EQ(Widen(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, error), all);
  EXPECT_EQ(Narrow(CP_UTF8, WC_ERR_INVALID_CHARS, all, error), utf8);
}

TEST(CodePageConversion, SizesTerminatorsAndShortBuffers) {
  // -1 counts the terminating NUL, and the output holds it.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9llo", -1, nullptr, 0), 6);
  WCHAR wide[6];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9llo", -1, wide, 6), 6);
  // The length of 6 on both sides takes in the terminator, which a comparison of plain strings
  // would miss.
  EXPECT_EQ(std::u16string(wide, 6), std::u16string(u"h\u00e9llo", 6));
  // One more than the wide count, since the accented letter takes two bytes: 1 + 2 + 3 and the
  // terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00e9llo", -1, nullptr, 0, nullptr, nullptr), 7);
  char narrow[7];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00e9llo", -1, narrow, 7, nullptr, nullptr), 7);
  EXPECT_EQ(std::string(narrow, 7), std::string("h\xC3\xA9llo", 7));

  // One unit or byte short: ERROR_INSUFFICIENT_BUFFER, also for a long ASCII
  // run and for a character that would be cut.
  const std::string ascii(100, 'x');
  std::u16string out(99, u'#');
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, ascii.data(), 100, out.data(), 99), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  SetLastError(0);
  // The character needs a surrogate pair; with room for one unit the call must fail rather than
  // write half of it.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, out.data(), 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  SetLastError(0);
  // The euro sign takes three bytes and only two are offered.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", 1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abcdefghij", 10, narrow, 7, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  // Units past the result are left as they were.
  std::u16string roomy(32, u'#');
  // The 16 bytes are 14 ASCII letters and one two-byte character, so 15 units are written and 32 -
  // 15 = 17 fillers remain.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdefghijklmn\xC3\xA9", 16, roomy.data(), 32), 15);
  EXPECT_EQ(roomy, u"abcdefghijklmn\u00e9" + std::u16string(17, u'#'));

  // 65001 is CP_UTF8, which is why the tests above expect the same results for CP_ACP.
  EXPECT_EQ(GetACP(), 65001u);
}

TEST(CodePageConversion, BadArgumentsAndFlags) {
  WCHAR wide[8];
  char narrow[8];
  // Source and destination at once in the overlap row: four wide units cover all of its eight
  // bytes.
  char text[8] = "abc";
  BOOL used = FALSE;
  // Each row departs from a call that would succeed in one respect, so the expected code can be
  // traced to that argument or flag.
  struct Case {
    const char* what;
    // Deferred, so that the loop can reset the last error right before each call; run while the
    // table is built, the calls would overwrite each other's codes.
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"null source", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"empty source", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 0, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"length -2", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", -2, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"capacity -1", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, -1); },
       ERROR_INVALID_PARAMETER},
      {"null output", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, nullptr, 8); },
       ERROR_INVALID_PARAMETER},
      {"code page 1252", [&] { return MultiByteToWideChar(1252, 0, "abc", 3, wide, 8); },
       ERROR_INVALID_PARAMETER},
      {"overlap",
       [&] { return MultiByteToWideChar(CP_UTF8, 0, text, 3, reinterpret_cast<WCHAR*>(text), 4); },
       ERROR_INVALID_PARAMETER},
      {"MB_PRECOMPOSED",
       [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 8); },
       ERROR_INVALID_FLAGS},
      {"MB_PRECOMPOSED, ANSI",
       [&] { return MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", 3, wide, 8); },
       ERROR_INVALID_FLAGS},
      {"wide null source",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, nullptr, 3, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"wide empty source",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 0, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"WC_NO_BEST_FIT_CHARS",
       [&] {
         // A flag this conversion does not take gives ERROR_INVALID_FLAGS, whereas the
         // default-character arguments below give ERROR_INVALID_PARAMETER.
         return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"abc", 3, narrow, 8, nullptr,
                                    nullptr);
       },
       ERROR_INVALID_FLAGS},
      {"default character",
       [&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, narrow, 8, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"default used",
       [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", 3, narrow, 8, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}
