#include "base/system/environment_variable.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/charset_conversion_result.h"
#include "base/errors/windows_error.h"
#include "tests/base/files/file_test_support.h"

namespace {

constexpr const char* kName = "OXL_TEST_ENVIRONMENT_VALUE";

// Restores the variable after the test.
class EnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv(kName); }
};

}  // namespace

TEST_F(EnvironmentTest, ValuesOfAnyLength) {
  const std::string values[] = {
      "",  // set but empty: the empty text, not an error
      "x",
      "value with spaces = and ; too",
      "na\xC3\xAFve \xE2\x82\xAC \xF0\x9F\x98\x80",  // two, three and four UTF-8 bytes
      std::string(1000, 'v'),
      std::string(40000, 'w'),
  };
  for (const std::string& value : values) {
    ASSERT_EQ(::setenv(kName, value.c_str(), 1), 0);
    CopiedUString<UTF8> read(UTextRange<UTF8>("stale"));
    Windows::GetEnvironmentVariable(read, UTextRange<UTF8>(kName));
    EXPECT_EQ(StringOf(read.Text()), value) << value.size();
  }
}

TEST_F(EnvironmentTest, MissingVariableAndBadName) {
  ::unsetenv(kName);
  CopiedUString<UTF8> read;
  try {
    Windows::GetEnvironmentVariable(read, UTextRange<UTF8>(kName));
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), 203u);  // ERROR_ENVVAR_NOT_FOUND
  }
  // Names are case-sensitive here.
  ASSERT_EQ(::setenv(kName, "x", 1), 0);
  EXPECT_THROW(Windows::GetEnvironmentVariable(read, UTextRange<UTF8>("oxl_test_environment_value")),
               Windows::Error);
  EXPECT_THROW(Windows::GetEnvironmentVariable(read, UTextRange<UTF8>("BAD\xFF")),
               WindowsCharacterSetResult);
  // A value the system cannot convert (Latin-1 bytes) is refused, never read
  // as another text; the value read before stays.
  read = CopiedUString<UTF8>("before");
  ASSERT_EQ(::setenv(kName, "/home/j\xF6rg", 1), 0);
  EXPECT_THROW(Windows::GetEnvironmentVariable(read, UTextRange<UTF8>(kName)),
               WindowsCharacterSetResult);
  EXPECT_EQ(std::string(read.begin(), read.end()), "before");
  EXPECT_STREQ(Windows::GetEnvironmentVariableBufferTooSmall().what(),
               "class Windows::GetEnvironmentVariableBufferTooSmall");
}

TEST_F(EnvironmentTest, QueryAnswersAbsentWithoutThrowing) {
  struct Case {
    std::optional<std::string> set;  // nullopt: not set
    bool found;
    std::string read;  // the value after the query
  };
  const Case cases[] = {
      {std::nullopt, false, "before"},  // absent: the value is left alone
      {"", true, ""},                   // present but empty: found, and empty
      {"value", true, "value"},
  };
  for (const Case& c : cases) {
    if (c.set) {
      ASSERT_EQ(::setenv(kName, c.set->c_str(), 1), 0);
    } else {
      ::unsetenv(kName);
    }
    CopiedUString<UTF8> read(UTextRange<UTF8>("before"));
    bool found = !c.found;
    EXPECT_NO_THROW(found = Windows::QueryEnvironmentVariable(read, UTextRange<UTF8>(kName)));
    EXPECT_EQ(found, c.found) << c.read;
    EXPECT_EQ(StringOf(read.Text()), c.read);
  }
  // What is not absence still throws.
  ASSERT_EQ(::setenv(kName, "/home/j\xF6rg", 1), 0);
  CopiedUString<UTF8> read;
  EXPECT_THROW(Windows::QueryEnvironmentVariable(read, UTextRange<UTF8>(kName)),
               WindowsCharacterSetResult);
}
