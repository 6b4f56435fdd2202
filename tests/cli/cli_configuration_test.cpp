/*
 * Checks that loading the CLI configuration replaces host, user, password and token with the
 * values of the OXL_ environment variables, whatever the record held before. The first load runs
 * before the test sets any variable; the later ones run while the scoped variables are in place.
 */
#include "cli/cli_configuration.h"

#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

namespace {

class CLIConfigurationTest : public CLITest {};

TEST_F(CLIConfigurationTest, TheEnvironmentOverridesEachField) {
  CLIConfiguration configuration(UTextRange<UTF8>("stale-host"), UTextRange<UTF8>("stale-user"));
  configuration.password = UTextRange<UTF8>("stale");
  {
    LoadCLIConfiguration(configuration, true);
    EXPECT_TRUE(configuration.host.IsEmpty());  // the record starts empty
    EXPECT_TRUE(configuration.user.IsEmpty());
    EXPECT_TRUE(configuration.password.IsEmpty());
  }
  ScopedEnvironment server("OXL_SERVER", "");  // empty still replaces
  ScopedEnvironment user("OXL_USER", "alice");
  ScopedEnvironment password("OXL_PASSWORD", "p w");
  ScopedEnvironment token("OXL_TOKEN", "t0k");
  for (bool forLogin : {true, false}) {
    // Refilled on each pass, so that a host left at "h" would reveal that the empty OXL_SERVER was
    // ignored.
    configuration = CLIConfiguration(UTextRange<UTF8>("h"), UTextRange<UTF8>("u"));
    LoadCLIConfiguration(configuration, forLogin);
    EXPECT_EQ(Str(configuration.host), "");
    EXPECT_EQ(Str(configuration.user), "alice");
    EXPECT_EQ(Str(configuration.password), "p w");
    EXPECT_EQ(Str(configuration.token), "t0k");
    // A token from the environment does not count as a session token.
    EXPECT_FALSE(configuration.HasSessionToken());
  }
}

}  // namespace
