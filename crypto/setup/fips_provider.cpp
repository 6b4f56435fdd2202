#include "crypto/setup/fips_provider.h"

#include <string>

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include "crypto/setup/fips_configuration.h"
#include "crypto/openssl/openssl_errors.h"

OSSL_PROVIDER* LoadFipsProvider(const FileLocation* programDirectory) {
  const std::string modules = FIPSModulesDirectory(FIPSDirectoryText(programDirectory));
  if (OSSL_PROVIDER_set_default_search_path(nullptr, modules.c_str()) != 1) {
    throw VOQ_FIPS_mode_set_Failed();
  }
  const std::string configuration = modules + "fipsmodule.cnf";
  if (OSSL_LIB_CTX_load_config(nullptr, configuration.c_str()) != 1) {
    const std::string fallback = FallbackFipsConfigurationPath();
    const std::string programDirectoryText = fallback.substr(0, fallback.rfind('/'));
    if (OSSL_PROVIDER_set_default_search_path(nullptr, programDirectoryText.c_str()) != 1) {
      throw VOQ_FIPS_mode_set_Failed();
    }
    if (OSSL_LIB_CTX_load_config(nullptr, fallback.c_str()) != 1) {
      throw Load_Fips_Configuration_Failed();
    }
  }
  OSSL_PROVIDER* provider = OSSL_PROVIDER_load(nullptr, "fips");
  if (provider == nullptr) throw OSSL_PROVIDER_load_Failed();
  return provider;
}
