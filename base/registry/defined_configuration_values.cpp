/*
 * Looks up a fixed set of settings, each under a three-part name in the one source kClientSetting,
 * with a built-in default for when none is set. The numeric getters share one helper, which keeps
 * only the value of the lookup's result. The encoding name chains two text lookups instead.
 */
#include "base/registry/defined_configuration_values.h"

#include <utility>

#include "base/registry/configuration_value.h"

namespace {

// Every value the system defines lives among the client settings.
constexpr ConfigurationSource kClientSetting = 2;

std::uint32_t Number(const char* application, const char* module, const char* variable,
                     std::uint32_t defaultValue) {
  return ConfigurationNumber(kClientSetting, application, module, variable, defaultValue).value;
}

}  // namespace

std::uint32_t ConfiguredPostBufferBytes() {
  return Number("HTTPRequestSender", "PostBuffer", "Bytes", 1048576);
}

std::uint32_t ConfiguredOCSPCacheHours() {
  return Number("VOQRelay", "HTTPRequester", "OCSPCacheHours", 6);
}

std::uint32_t ConfiguredConnectTimeoutSeconds() {
  return Number("HTTPRequestSender", "Connect", "TimeoutSeconds", 10);
}

std::uint32_t ConfiguredServerTimeoutSeconds() {
  return Number("VOQData", "Comm", "TimeoutSeconds", 600);
}

std::uint32_t ConfiguredServerConnectTimeoutSeconds(std::uint32_t connectTimeoutInForce) {
  return Number("VOQData", "Comm", "ConnectTimeoutSeconds", connectTimeoutInForce);
}

CopiedUString<UTF8> ConfiguredDeploymentEncodingName() {
  // This result is the next lookup's default, so it must be read first: with only
  // DeploymentEncoding set to "X" the answer is "X", with neither set it is empty.
  ConfigurationString deployment(kClientSetting, "VOQClient", "DeploymentEncoding", "IANAName",
                                 UTextRange<UTF8>());
  ConfigurationString ktd(kClientSetting, "VOQClient", "KtdEncoding", "IANAName", deployment.value);
  return std::move(ktd.value);
}
