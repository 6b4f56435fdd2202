// Number texts in the user's locale, chosen through the locale layer's seam;
// the process's global C locale must stay as it is.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "base/charsets/locale_number_text.h"
#include "base/errors/charset_conversion_result.h"
#include "win32/locale_info.h"

namespace {

std::string Str(const CopiedUString<UTF8>& text) { return std::string(text.begin(), text.end()); }

// The digits go in as a begin and end pointer, so the end is measured from the terminating NUL.
std::string Number(const char* digits, int decimals) {
  return Str(LocaleNumberText(digits, digits + std::char_traits<char>::length(digits), decimals));
}

class LocaleNumberTextTest : public testing::Test {
 protected:
  // The chosen locale name lives outside the fixture, so it is handed back as null after each
  // test, even one that an ASSERT left early; otherwise the next test would start with this one's
  // choice.
  void TearDown() override { win32::SetUserLocaleName(nullptr); }
};

TEST_F(LocaleNumberTextTest, GroupsByThreeInAnEnglishLocaleWithoutTouchingTheGlobalLocale) {
  ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  ASSERT_TRUE(win32::SetUserLocaleName("en_US.UTF-8"));
  // The values sit on both sides of the first separator, 999 and 1000, and end with 2^64-1, which
  // would come out wrong if it passed through a signed 64-bit type.
  const std::pair<std::uint64_t, const char*> integers[] = {
      {1234567, "1,234,567"},
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : integers) EXPECT_EQ(Str(LocaleIntegerText(value)), text);
  // Two decimals are asked for and one is given, so a zero is added.
  EXPECT_EQ(Number("1234.5", 2), "1,234.50");
  EXPECT_EQ(Number("-1234", 0), "-1,234");
  // Checked again after formatting, since a switch of the global locale that was not undone would
  // show only here.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(LocaleNumberTextTest, TheCLocaleDoesNotGroup) {
  ASSERT_TRUE(win32::SetUserLocaleName("C"));
  EXPECT_EQ(Str(LocaleIntegerText(1234567)), "1234567");
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(LocaleNumberTextTest, TextsTheLocaleCannotFormatComeBackAsTheyAre) {
  ASSERT_TRUE(win32::SetUserLocaleName("en_US.UTF-8"));
  EXPECT_EQ(Number("12x", 0), "12x");
  EXPECT_EQ(Number("", 0), "");
  // A byte outside US-ASCII is refused before the locale is asked.
  EXPECT_THROW(Number("12\xC3\xA9", 0), InvalidTextEncoding);
}

}  // namespace
