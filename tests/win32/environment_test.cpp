#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "win32/environment.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

using namespace win32;

TEST(Environment, AbsentEmptyAndSizeSemantics) {
  unsetenv("OXL_TEST_ABSENT");
  WCHAR buffer[8] = {u'#'};
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_ABSENT", buffer, 8), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);

  // Empty: 0 with the last error untouched, as a probe with a one-unit buffer sees it.
  setenv("OXL_TEST_EMPTY", "", 1);
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_EMPTY", buffer, 1), 0u);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(buffer[0], 0);

  // "h\xC3\xA9llo" is five UTF-16 units.
  setenv("OXL_TEST_VALUE", "h\xC3\xA9llo", 1);
  struct Case {
    DWORD size;
    DWORD result;
    bool written;
  } cases[] = {{0, 6, false}, {1, 6, false}, {5, 6, false}, {6, 5, true}, {8, 5, true}};
  for (const Case& c : cases) {
    WCHAR out[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_VALUE", out, c.size), c.result) << c.size;
    if (c.written) {
      EXPECT_EQ(std::u16string(out), u"h\u00e9llo");
    } else {
      EXPECT_EQ(out[0], u'#') << c.size;
    }
  }
  EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_VALUE", nullptr, 0), 6u);

  // A long value is read in full once the probe gives its size; bytes that
  // are not UTF-8 read as U+FFFD.
  setenv("OXL_TEST_LONG", (std::string(1000, 'x') + "\xFF").c_str(), 1);
  const DWORD size = GetEnvironmentVariableW(u"OXL_TEST_LONG", buffer, 1);
  ASSERT_EQ(size, 1002u);
  std::u16string value(size, u'#');
  EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_LONG", value.data(), size), 1001u);
  EXPECT_EQ(value, std::u16string(1000, u'x') + u"\uFFFD" + std::u16string(1, u'\0'));
}

TEST(Environment, SetAndRemove) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_SET", u"\u20ac"));
  EXPECT_STREQ(std::getenv("OXL_TEST_SET"), "\xE2\x82\xAC");
  WCHAR buffer[4];
  EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_SET", buffer, 4), 1u);
  EXPECT_EQ(buffer[0], u'\u20ac');
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_SET", nullptr));
  EXPECT_EQ(std::getenv("OXL_TEST_SET"), nullptr);
  EXPECT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_SET", nullptr));  // already gone

  struct Case {
    const char16_t* name;
    const char16_t* value;
    DWORD error;
  } cases[] = {
      {u"", u"x", ERROR_INVALID_PARAMETER},
      {u"A=B", u"x", ERROR_INVALID_PARAMETER},
      {nullptr, u"x", ERROR_INVALID_PARAMETER},
      {u"OXL_TEST_SET", u"\xD800", ERROR_NO_UNICODE_TRANSLATION},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableW(c.name, c.value));
    EXPECT_EQ(GetLastError(), c.error);
  }
}
