/*
 * Checks the locale queries and number formatting against a user locale that is kept apart from
 * the C library's global one. The fixture tests pick that locale by name or from the environment,
 * read its items and feed them back into the formatter, so a wrong item shows up as wrong text.
 * The plain tests pass explicit formats or bad arguments and check sizes and error codes. The
 * chosen locale outlives a call and is shared by the whole process, so the fixture resets it after
 * each test.
 */
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/win32/registry_test_support.h"
#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/locale_info.h"

using namespace win32;

namespace {

// The returned count includes the NUL, so the text is n - 1 units long. An empty item gives 1 and
// an empty string, which keeps it apart from a failure, which gives 0 and "<failed>".
std::u16string InfoW(LCTYPE type) {
  WCHAR buffer[16];
  const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 16);
  return n > 0 ? std::u16string(buffer, static_cast<std::size_t>(n - 1)) : u"<failed>";
}

std::string InfoA(LCTYPE type) {
  char buffer[16];
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, 16);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n - 1)) : "<failed>";
}

// Calls twice: a null buffer of size 0 asks for the length, then the same arguments fill a buffer
// of exactly that size. For "1,234,567" the size is 10, as the NUL counts. The '#' filling makes
// the check of the last unit fail if no NUL was written there.
std::u16string Format(const char16_t* value, const NUMBERFMTW* format) {
  const int size = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, value, format, nullptr, 0);
  if (size == 0) return u"<failed>";
  std::u16string out(static_cast<std::size_t>(size), u'#');
  EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, value, format, out.data(), size), size);
  EXPECT_EQ(out.back(), 0);
  out.pop_back();
  return out;
}

// The format a caller builds from the locale's items, as the numeral code does.
std::u16string FormatLikeLocaleNumberText(const char16_t* digits) {
  // The format below points into these two strings, so they have to live until the call returns.
  std::u16string decimal = InfoW(LOCALE_SDECIMAL);
  std::u16string thousand = InfoW(LOCALE_STHOUSAND);
  UINT grouping = 0;
  for (char c : InfoA(LOCALE_SGROUPING)) {
    // Turns the item's text into the number the format takes, dropping semicolons and zeros: "3;0"
    // becomes 3 and "3;2;0" would become 32. The C locale's "0" leaves 0, which means no grouping.
    if (c >= '1' && c <= '9') grouping = grouping * 10 + static_cast<UINT>(c - '0');
  }
  // The first field asks for no decimals, so whole numbers come out without a fraction whatever
  // the locale's own digit count is.
  NUMBERFMTW format{0, static_cast<UINT>(std::atoi(InfoA(LOCALE_ILZERO).c_str())), grouping,
                    decimal.data(), thousand.data(),
                    static_cast<UINT>(std::atoi(InfoA(LOCALE_INEGNUMBER).c_str()))};
  return Format(digits, &format);
}

// Loads a locale found through LOCPATH. The C library builds a list of
// directories from LOCPATH for each locale it loads and never frees it; the
// leak checker is told to look away from that list.
bool SetUserLocaleFromLocpath(const char* name) {
#if defined(__SANITIZE_ADDRESS__)
  // Lives until the function returns, so it covers the load below and nothing after it.
  __lsan::ScopedDisabler libraryLeak;
#endif
  return SetUserLocaleName(name);
}

class UserLocaleTest : public ::testing::Test {
 protected:
  // Null drops the named locale and goes back to the environment's choice, so a later test does
  // not inherit this one's.
  void TearDown() override { SetUserLocaleName(nullptr); }
};

}  // namespace

TEST_F(UserLocaleTest, EnglishGroupsByThreesWithoutTouchingTheGlobalLocale) {
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string globalBefore = std::setlocale(LC_ALL, nullptr);
  ASSERT_TRUE(SetUserLocaleName("en_US.UTF-8")) << "en_US.UTF-8 must be installed";
  EXPECT_EQ(InfoW(LOCALE_SDECIMAL), u".");
  EXPECT_EQ(InfoW(LOCALE_STHOUSAND), u",");
  EXPECT_EQ(InfoA(LOCALE_SGROUPING), "3;0");
  EXPECT_EQ(InfoA(LOCALE_ILZERO), "1");
  EXPECT_EQ(InfoA(LOCALE_INEGNUMBER), "1");
  EXPECT_EQ(InfoA(LOCALE_IDIGITS), "2");
  EXPECT_EQ(FormatLikeLocaleNumberText(u"1234567"), u"1,234,567");
  EXPECT_EQ(FormatLikeLocaleNumberText(u"0"), u"0");
  // With no format given the locale's own two decimals apply, while the helper above asks for
  // none.
  EXPECT_EQ(Format(u"1234567", nullptr), u"1,234,567.00");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), globalBefore);
  // localeconv reads the global locale, which has no separator here although the user locale has a
  // comma.
  EXPECT_EQ(std::string(std::localeconv()->thousands_sep), "");

  // A name that can't be loaded is refused and the earlier locale stays in use.
  EXPECT_FALSE(SetUserLocaleName("xx_NOWHERE.UTF-8"));
  EXPECT_EQ(InfoW(LOCALE_STHOUSAND), u",");  // unchanged
}

TEST_F(UserLocaleTest, ComesFromTheEnvironmentAsSetlocaleWouldChoose) {
  struct Case {
    const char* lcAll;
    const char* lcNumeric;
    const char* lang;
    const char16_t* formatted;
  } cases[] = {
      {"en_US.UTF-8", "C", "C", u"1,234,567"},
      {"", "en_US.UTF-8", "C", u"1,234,567"},
      {nullptr, nullptr, "en_US.UTF-8", u"1,234,567"},
      {"C", "en_US.UTF-8", "en_US.UTF-8", u"1234567"},
      {nullptr, nullptr, nullptr, u"1234567"},
      {"xx_NOWHERE.UTF-8", nullptr, nullptr, u"1234567"},  // not installed: C
  };
  const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::string saved[3];
  // Tells a variable that was unset from one that was empty, so that each is put back as it was.
  // The values are copied because setenv may invalidate what getenv returned.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* value = std::getenv(names[i]);
    had[i] = value != nullptr;
    if (had[i]) saved[i] = value;
  }
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcNumeric, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i] == nullptr) {
        unsetenv(names[i]);
      } else {
        setenv(names[i], values[i], 1);
      }
    }
    // Makes the choice again from the variables just set; without it the row would still see the
    // previous row's locale.
    SetUserLocaleName(nullptr);
    EXPECT_EQ(FormatLikeLocaleNumberText(u"1234567"), c.formatted)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcNumeric ? c.lcNumeric : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // The C locale: no thousands separator, no grouping.
  EXPECT_EQ(InfoW(LOCALE_STHOUSAND), u"");
  // This and the check above rely on the last row having left the C locale in use, so a row added
  // at the end must do the same.
  EXPECT_EQ(InfoA(LOCALE_SGROUPING), "0");
  // Runs before the fixture's reset, which therefore reads the restored variables.
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

// ru_RU built with localedef in each character set: its thousands
// separator is a no-break space, which KOI8-R writes as the byte 0x9A.
TEST_F(UserLocaleTest, SeparatorsAreReadInTheLocalesOwnCharacterSet) {
  struct Case {
    const char* charmap;
    const char16_t* thousand;
    const char16_t* grouped;
  } cases[] = {
      {"KOI8-R", u"\u00a0", u"1\u00a0234\u00a0567"},
      {"UTF-8", u"\u202f", u"1\u202f234\u202f567"},  // the locale's own narrow one
  };
  // Gathers everything that is absent, so the skip message names it all at once.
  std::string missing;
  if (std::system("command -v localedef >/dev/null 2>&1") != 0) missing += " localedef";
  std::vector<std::string> sources = {"/usr/share/i18n/locales/ru_RU"};
  for (const Case& c : cases) {
    sources.push_back(std::string("/usr/share/i18n/charmaps/") + c.charmap + ".gz");
  }
  for (const std::string& source : sources) {
    if (!Exists(source)) missing += " " + source;
  }
  if (!missing.empty()) {
    GTEST_SKIP() << "cannot build the test locales: needs localedef and the locale sources "
                    "(package locales); missing:"
                 << missing;
  }
  TempDirectory directory;
  ScopedEnvironment locpath("LOCPATH", directory.Path().c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charmap);
    const std::string name = std::string("ru_RU.") + c.charmap;
    // The compiled locale goes into the LOCPATH folder under the very name that is asked for
    // afterwards, which is how the C library finds it.
    const std::string command = std::string("localedef -i ru_RU -f ") + c.charmap + " '" +
                                directory.Path(name) + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(SetUserLocaleFromLocpath(name.c_str()));
    EXPECT_EQ(InfoW(LOCALE_SDECIMAL), u",");
    EXPECT_EQ(InfoW(LOCALE_STHOUSAND), c.thousand);
    EXPECT_EQ(FormatLikeLocaleNumberText(u"1234567"), c.grouped);
  }
}

TEST(GetNumberFormatW, FormatsWithTheGivenFormat) {
  WCHAR point[] = u".";
  WCHAR comma[] = u",";
  WCHAR decimalComma[] = u",";
  WCHAR space[] = u"\u00a0";
  struct Case {
    const char16_t* value;
    // Decimals are rounded with halves going up, and a carry can reach the grouping: 999.995 with
    // 2 digits becomes 1,000.00. Missing decimals are filled with zeros, as in 12.000.
    UINT digits;
    // Matters only when the whole part is zero: .5 gives .50 or 0.50. A value of 0 with no
    // decimals still prints its 0, as the text would otherwise be empty.
    UINT leadingZero;
    // The decimal digits are group sizes counted from the right, and the last one repeats unless a
    // 0 ends them. 32 gives 12,34,56,789; 30 gives one group of three and leaves the rest whole,
    // 123456,789; 320 gives 1234,56,789.
    UINT grouping;
    // Chooses among five layouts, from parentheses at 0 to a trailing spaced sign at 4. A value
    // that rounds to zero loses its sign first: -0.001 with 2 digits gives 0.00.
    UINT negativeOrder;
    const char16_t* expected;
  } cases[] = {
      {u"1234567", 0, 1, 3, 1, u"1,234,567"},
      {u"123", 0, 1, 3, 1, u"123"},
      {u"1234567.891", 2, 1, 3, 1, u"1,234,567.89"},
      {u"1234567.895", 2, 1, 3, 1, u"1,234,567.90"},
      {u"999.995", 2, 1, 3, 1, u"1,000.00"},
      {u"0.5", 0, 1, 3, 1, u"1"},
      {u"12", 3, 1, 3, 1, u"12.000"},
      {u".5", 2, 0, 3, 1, u".50"},
      {u".5", 2, 1, 3, 1, u"0.50"},
      {u"007", 0, 1, 3, 1, u"7"},
      {u"0", 0, 0, 3, 1, u"0"},
      {u"-0.001", 2, 1, 3, 1, u"0.00"},
      {u"123456789", 0, 1, 32, 1, u"12,34,56,789"},
      {u"123456789", 0, 1, 30, 1, u"123456,789"},
      {u"123456789", 0, 1, 320, 1, u"1234,56,789"},
      {u"123456789", 0, 1, 0, 1, u"123456789"},
      {u"-1234.5", 1, 1, 3, 0, u"(1,234.5)"},
      {u"-1234.5", 1, 1, 3, 1, u"-1,234.5"},
      {u"-1234.5", 1, 1, 3, 2, u"- 1,234.5"},
      {u"-1234.5", 1, 1, 3, 3, u"1,234.5-"},
      {u"-1234.5", 1, 1, 3, 4, u"1,234.5 -"},
  };
  for (const Case& c : cases) {
    NUMBERFMTW format{c.digits, c.leadingZero, c.grouping, point, comma, c.negativeOrder};
    EXPECT_EQ(Format(c.value, &format), c.expected)
        << std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value));
  }
  NUMBERFMTW french{1, 1, 3, decimalComma, space, 1};
  EXPECT_EQ(Format(u"1234", &french), u"1\u00a0234,0");
}

TEST(GetNumberFormatW, Refusals) {
  WCHAR point[] = u".";
  WCHAR comma[] = u",";
  // The three formats below each differ from this one in a single field, so a refusal can be put
  // down to that field.
  NUMBERFMTW good{0, 1, 3, point, comma, 1};
  NUMBERFMTW tooManyDigits{10, 1, 3, point, comma, 1};
  NUMBERFMTW noSeparator{0, 1, 3, nullptr, comma, 1};
  NUMBERFMTW badOrder{0, 1, 3, point, comma, 5};
  // Too small for "1,234" and its NUL, which need 6 units, but enough for the plain "1" of the
  // other rows.
  WCHAR out[4];
  struct Case {
    LCID locale;
    DWORD flags;
    const char16_t* value;
    const NUMBERFMTW* format;
    int size;
    DWORD error;
  } cases[] = {
      {LOCALE_USER_DEFAULT, 0, u"12a", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"1.2.3", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"-", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u" 1", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"1-", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, nullptr, &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"1", &tooManyDigits, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"1", &noSeparator, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"1", &badOrder, 4, ERROR_INVALID_PARAMETER},
      {0x0409, 0, u"1", &good, 4, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, 0, u"1", &good, -1, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, u"1", &good, 4, ERROR_INVALID_FLAGS},
      {LOCALE_USER_DEFAULT, 1, u"1", nullptr, 4, ERROR_INVALID_FLAGS},
      {LOCALE_USER_DEFAULT, 0, u"1234", &good, 4, ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetNumberFormatW(c.locale, c.flags, c.value, c.format, out, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // A size of 0 only measures, even with a real buffer: five characters and the NUL.
  EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1234", &good, out, 0), 6);
  // The flag that is refused together with a format is accepted without one. The default two
  // decimals make "1.00" and a NUL.
  EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, u"1", nullptr, nullptr, 0),
            5);
}

TEST(GetLocaleInfo, SizesNumbersAndRefusals) {
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNEGATIVESIGN, nullptr, 0), 2);
  WCHAR one[1];
  SetLastError(0);
  // One unit can't hold the sign and its NUL, so the call fails and does not cut the text.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNEGATIVESIGN, one, 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  DWORD number = 0;
  // The value is written as a binary DWORD instead of text. Sizes here count WCHARs, so its four
  // bytes are 2, while the A call below counts bytes and gives 4.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDIGITS | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&number), 2),
            2);
  EXPECT_EQ(number, 2u);
  number = 0;
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILZERO | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<char*>(&number), 4),
            4);
  EXPECT_EQ(number, 1u);

  WCHAR buffer[16];
  // The invariant locale groups by threes whatever the user locale is; 4 is "3;0" with its NUL.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_INVARIANT, LOCALE_SGROUPING, buffer, 16), 4);
  EXPECT_EQ(std::u16string(buffer), u"3;0");

  struct Case {
    LCID locale;
    LCTYPE type;
    int size;
    DWORD error;
  } cases[] = {
      {LOCALE_USER_DEFAULT, 0x9999, 16, ERROR_INVALID_FLAGS},
      {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, 16, ERROR_INVALID_FLAGS},
      {0x0409, LOCALE_SDECIMAL, 16, ERROR_INVALID_PARAMETER},
      {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, -1, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, buffer, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
    // Cleared again so that the code left by the W call can't pass for the A call's own.
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(c.locale, c.type, reinterpret_cast<char*>(buffer), c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}
