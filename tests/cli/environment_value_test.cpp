/*
 * Checks the two ways environment variables are read. Path variables must hold UTF-8 whatever the
 * console's character set is, and the error names the variable at fault. Text variables are
 * decoded from the console's character set into UTF-8. Scoped objects set the variable and the
 * character set for one pass, which keeps the cases apart.
 */
#include "cli/environment_value.h"

#include <string>

#include <gtest/gtest.h>

#include "cli/cli_error.h"
#include "tests/cli/cli_test_support.h"

namespace {

class EnvironmentValueTest : public CLITest {};

TEST_F(EnvironmentValueTest, APathVariableThatIsNotUTF8IsRefusedByName) {
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "OXL_WIN32_ROOT"}) {
    for (const char* charset : {"UTF-8", "ISO-8859-1"}) {
      const ScopedConsoleCharset console(charset);
      // Relative or absolute: a value that is set is never taken as unset.
      for (const char* value : {"/home/M\xFCller", "M\xFC"}) {
        const ScopedEnvironment variable(name, value);
        try {
          // This pass spoils a single variable, so the message has to carry exactly that name.
          RequireUTF8PathEnvironment();
          ADD_FAILURE() << name << " " << charset << ": taken";
        } catch (const CLIError& error) {
          EXPECT_EQ(Str(error.Message()),
                    std::string("The path in ") + name + " is not UTF-8: it cannot be used.");
          EXPECT_EQ(error.ExitCode(), -1);
        }
      }
    }
  }
  // UTF-8 paths, and the variables unset or empty, pass in every locale.
  const ScopedConsoleCharset latin1("ISO-8859-1");
  const ScopedEnvironment home("HOME", "/home/M\xC3\xBCller");
  const ScopedEnvironment data("XDG_DATA_HOME", "");
  const ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
  EXPECT_NO_THROW(RequireUTF8PathEnvironment());
}

TEST_F(EnvironmentValueTest, TextVariablesAreReadInTheConsoleCharset) {
  struct Case {
    const char* charset;
    const char* value;  // null: not set
    bool set;
    std::string text;
    std::string failure;
  };
  // Unset and empty differ: null returns false and leaves "before" in place, while "" returns true
  // and clears it. The GB18030 bytes A8 B9 come back as the UTF-8 bytes C3 BC; a lone C6 in EUC-JP
  // is half a character and fails.
  const Case cases[] = {
      {"UTF-8", nullptr, false, "before", ""},
      {"UTF-8", "", true, "", ""},
      {"UTF-8", "M\xC3\xBCller", true, "M\xC3\xBCller", ""},
      {"ISO-8859-1", "M\xFCller", true, "M\xC3\xBCller", ""},
      {"GB18030", "\xA8\xB9", true, "\xC3\xBC", ""},
      {"UTF-8", "M\xFCller", true, "",
       "The value of OXL_USER is not text in the locale's character set (UTF-8)."},
      {"EUC-JP", "\xC6", true, "",
       "The value of OXL_USER is not text in the locale's character set (EUC-JP)."},
  };
  for (const Case& c : cases) {
    const ScopedConsoleCharset console(c.charset);
    const ScopedEnvironment user("OXL_USER", c.value);
    // Preset so that an untouched result can be told from an empty one.
    CopiedUString<UTF8> value = U8("before");
    try {
      EXPECT_EQ(GetEnvironmentValue(UTextRange<UTF8>("OXL_USER"), value), c.set) << c.charset;
      EXPECT_EQ(Str(value), c.text) << c.charset;
      EXPECT_TRUE(c.failure.empty()) << c.charset << ": no failure";
    } catch (const CLIError& error) {
      EXPECT_EQ(Str(error.Message()), c.failure) << c.charset;
      // A failed decoding must leave the caller's value as it was.
      EXPECT_EQ(Str(value), "before");
    }
  }
}

}  // namespace
