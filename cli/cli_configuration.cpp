#include "cli/cli_configuration.h"

#include "cli/data_directory.h"
#include "cli/environment_value.h"

namespace {

// The environment's overrides, applied in this order.
void ApplyEnvironment(CLIConfiguration& configuration) {
  GetEnvironmentValue(UTextRange<UTF8>("OXL_SERVER"), configuration.host);
  GetEnvironmentValue(UTextRange<UTF8>("OXL_USER"), configuration.user);
  GetEnvironmentValue(UTextRange<UTF8>("OXL_PASSWORD"), configuration.password);
  GetEnvironmentValue(UTextRange<UTF8>("OXL_TOKEN"), configuration.token);
}

}  // namespace

CLIConfiguration::CLIConfiguration(const UTextRange<UTF8>& host, const UTextRange<UTF8>& user)
    : host(host), user(user) {}

void LoadCLIConfiguration(CLIConfiguration& configuration, bool /*forLogin*/) {
  CLIDataDirectory();
  configuration = CLIConfiguration();
  ApplyEnvironment(configuration);
}
