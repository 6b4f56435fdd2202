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
  EXPECT_STREQ(Windows::GetEnvironmentVariableBufferTooSmall().what(),
               "class Windows::GetEnvironmentVariableBufferTooSmall");
}
