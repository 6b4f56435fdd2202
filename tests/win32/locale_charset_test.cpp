/*
 * Checks which environment variable decides the character set name: LC_ALL, then LC_CTYPE, then
 * LANG, with an empty value passed over like an unset one. Each row puts its three values in place
 * and asks again, so the answer has to follow the current environment. The first value found is
 * final: when its locale can't be loaded the result is the C locale's set, not that of the next
 * variable.
 */
#include "win32/locale_charset.h"

#include <clocale>
#include <cstring>
#include <string>

#include <locale.h>

#include <gtest/gtest.h>

#include "tests/win32/registry_test_support.h"

namespace {

bool Installed(const char* name) {
  // The probe builds a separate locale object, so the process's own locale stays untouched; the
  // object is freed at once.
  const locale_t locale = newlocale(LC_CTYPE_MASK, name, locale_t{});
  if (locale == locale_t{}) return false;
  freelocale(locale);
  return true;
}

TEST(LocaleCharsetTest, TheFirstVariableSetNamesTheLocale) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    const char* charset;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "ANSI_X3.4-1968"},
      {"C", "de_DE.ISO-8859-1", "ja_JP.EUC-JP", "ANSI_X3.4-1968"},
      {"", "de_DE.ISO-8859-1", "ja_JP.EUC-JP", "ISO-8859-1"},
      {nullptr, "", "ja_JP.EUC-JP", "EUC-JP"},
      {nullptr, nullptr, "zh_CN.GB18030", "GB18030"},
      {"en_US.UTF-8", nullptr, nullptr, "UTF-8"},
      {"C.UTF-8", nullptr, nullptr, "UTF-8"},
      // Not installed: the C locale, as setlocale leaves the process.
      {"xx_XX.NOSUCHSET", nullptr, "de_DE.ISO-8859-1", "ANSI_X3.4-1968"},
  };
  for (const char* needed : {"de_DE.ISO-8859-1", "ja_JP.EUC-JP", "zh_CN.GB18030", "en_US.UTF-8"}) {
    if (!Installed(needed)) GTEST_SKIP() << "the locale " << needed << " is not installed (scripts/install-deps makes it)";
  }
  for (const Case& c : cases) {
    const ScopedEnvironment all("LC_ALL", c.all);
    const ScopedEnvironment ctype("LC_CTYPE", c.ctype);
    const ScopedEnvironment lang("LANG", c.lang);
    EXPECT_EQ(win32::LocaleCharsetName(), c.charset)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The process's own locale is left as it was.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

}  // namespace
