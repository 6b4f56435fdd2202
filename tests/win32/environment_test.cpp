#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

  // A long value is read in full once the probe gives its size; a byte that
  // is not UTF-8 reads as a lone surrogate, never as another character.
  setenv("OXL_TEST_LONG", (std::string(1000, 'x') + "\xFF").c_str(), 1);
  const DWORD size = GetEnvironmentVariableW(u"OXL_TEST_LONG", buffer, 1);
  ASSERT_EQ(size, 1002u);
  std::u16string value(size, u'#');
  EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_LONG", value.data(), size), 1001u);
  EXPECT_EQ(value, std::u16string(1000, u'x') + u"\xDCFF" + std::u16string(1, u'\0'));
}

TEST(Environment, BytesThatAreNotUTF8BecomeLoneSurrogates) {
  struct Case {
    const char* bytes;
    std::u16string units;
  } cases[] = {
      {"/home/j\xF6rg", u"/home/j\xDCF6rg"},     // Latin-1
      {"\xC3\xA9\xE9", u"\u00E9\xDCE9"},         // good UTF-8 before a bad byte
      {"\xE2\x82", u"\xDCE2\xDC82"},              // a cut sequence
      {"\xC0\xAF", u"\xDCC0\xDCAF"},              // an overlong slash
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate
      {"\xF0\x9F\x98\x80\x80", u"\U0001F600\xDC80"},
  };
  for (const Case& c : cases) {
    setenv("OXL_TEST_BYTES", c.bytes, 1);
    char16_t out[16];
    EXPECT_EQ(GetEnvironmentVariableW(u"OXL_TEST_BYTES", out, 16), c.units.size()) << c.bytes;
    EXPECT_EQ(std::u16string(out), c.units) << c.bytes;
  }
  unsetenv("OXL_TEST_BYTES");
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

namespace {

// How many entries of the process's array of variables name the variable.
int EntriesNamed(const std::string& name) {
  int count = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind(name + "=", 0) == 0) ++count;
  }
  return count;
}

std::string Value(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "(unset)" : value;
}

}  // namespace

// The layer keeps the array of variables itself; getenv and the array show
// each of its writes as the C library's own setenv and unsetenv would, also
// between writes the C library makes directly, with a name the array holds
// twice (a process may be started so), and across the array's growth.
TEST(Environment, GetenvAndTheArrayShowEachWrite) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_A", u"1"));
  EXPECT_EQ(Value("OXL_TEST_A"), "1");
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_A", u"2"));
  EXPECT_EQ(Value("OXL_TEST_A"), "2");
  EXPECT_EQ(EntriesNamed("OXL_TEST_A"), 1);
  ASSERT_EQ(::setenv("OXL_TEST_B", "direct", 1), 0);  // the C library moves the array
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_A", u"3"));
  EXPECT_EQ(Value("OXL_TEST_A"), "3");
  EXPECT_EQ(Value("OXL_TEST_B"), "direct");
  ASSERT_EQ(::unsetenv("OXL_TEST_A"), 0);  // in the layer's array
  EXPECT_EQ(Value("OXL_TEST_A"), "(unset)");
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_A", u"4"));
  EXPECT_EQ(Value("OXL_TEST_A"), "4");
  EXPECT_EQ(EntriesNamed("OXL_TEST_A"), 1);

  // An array set from outside with a name twice, first and further on.
  static std::vector<std::string> texts = {"OXL_TEST_TWICE=1", "OXL_TEST_TWICE=2"};
  static std::vector<char*> outside;
  outside.assign({texts[0].data()});
  for (char** entry = environ; *entry != nullptr; ++entry) outside.push_back(*entry);
  outside.push_back(texts[1].data());
  outside.push_back(nullptr);
  environ = outside.data();
  EXPECT_EQ(Value("OXL_TEST_TWICE"), "1");
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_TWICE", nullptr));
  EXPECT_EQ(EntriesNamed("OXL_TEST_TWICE"), 0);
  EXPECT_EQ(Value("OXL_TEST_A"), "4");
  EXPECT_EQ(Value("OXL_TEST_B"), "direct");

  // Many names added, every other one removed, the rest replaced.
  const int before = EntriesNamed("OXL_TEST_MANY");
  for (int i = 0; i < 200; ++i) {
    const std::string name = "OXL_TEST_MANY_" + std::to_string(i);
    ASSERT_TRUE(SetEnvironmentVariableW(std::u16string(name.begin(), name.end()).c_str(), u"x"));
  }
  for (int i = 0; i < 200; ++i) {
    const std::string name = "OXL_TEST_MANY_" + std::to_string(i);
    ASSERT_TRUE(SetEnvironmentVariableW(std::u16string(name.begin(), name.end()).c_str(),
                                        i % 2 == 0 ? nullptr : u"y"));
  }
  for (int i = 0; i < 200; ++i) {
    const std::string name = "OXL_TEST_MANY_" + std::to_string(i);
    EXPECT_EQ(Value(name.c_str()), i % 2 == 0 ? "(unset)" : "y") << name;
    EXPECT_EQ(EntriesNamed(name), i % 2 == 0 ? 0 : 1) << name;
    ASSERT_TRUE(SetEnvironmentVariableW(std::u16string(name.begin(), name.end()).c_str(), nullptr));
  }
  EXPECT_EQ(EntriesNamed("OXL_TEST_MANY"), before);
  EXPECT_EQ(Value("OXL_TEST_A"), "4");
  EXPECT_EQ(Value("OXL_TEST_B"), "direct");
  ASSERT_TRUE(SetEnvironmentVariableW(u"OXL_TEST_A", nullptr));
  ASSERT_EQ(::unsetenv("OXL_TEST_B"), 0);
}
