/*
 * Pins down the usage text and the errors that carry a message and an exit code to the top of the
 * program. Thrown errors are examined inside their handlers, because CurrentExceptionText()
 * describes the exception being handled.
 */
#include "cli/cli_error.h"

#include <string>

#include <gtest/gtest.h>

#include "base/errors/current_exception_text.h"
#include "tests/cli/cli_test_support.h"

namespace {

TEST(CLIError, UsageTextIsNineLinesOf560Bytes) {
  const std::string usage = Str(UsageText());
  EXPECT_EQ(usage.size(), 560u);
  EXPECT_EQ(usage.rfind("Usage: oxl <GET|DELETE> <Resource> [-q]", 0), 0u);
  // Eight line breaks separate nine lines, as the last one ends without a break.
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 8);
  EXPECT_NE(usage.back(), '\n');
  const CLIInvalidUsage error;
  EXPECT_EQ(Str(error.Message()), usage);
  EXPECT_EQ(error.ExitCode(), -1);
}

TEST(CLIError, MessageStaysEmptyAndIsTheTextMainPrints) {
  try {
    ThrowCLIError(UTextRange<UTF8>(), -1);
  } catch (const CLIError& error) {
    EXPECT_TRUE(error.Message().IsEmpty());
    EXPECT_EQ(Str(CurrentExceptionText()), "");
    EXPECT_STREQ(error.what(), "");
  }
  try {
    ThrowCLIError(UTextRange<UTF8>("Caf\xC3\xA9 failed"), 7);
  } catch (const CLIError& error) {
    // The copy must keep both the exit code and the text that what() returns.
    const CLIError copy(error);
    EXPECT_EQ(Str(CurrentExceptionText()), "Caf\xC3\xA9 failed");
    EXPECT_EQ(copy.ExitCode(), 7);
    EXPECT_STREQ(copy.what(), "Caf\xC3\xA9 failed");  // the ANSI code page is UTF-8 here
  }
}

}  // namespace
