#include "crypto/setup/fips_provider.h"

#include <string>

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include "base/files/program_place.h"
#include "crypto/setup/fips_configuration.h"
#include "crypto/openssl/openssl_errors.h"

namespace {

// Whether the configuration, and the provider module that OpenSSL looks for
// in the folder as "fips" (a file of the provider's name and ".so"), may be
// loaded: one beside the program only when nobody but root or the user may
// have put it there (MayUseFileBesideProgram, which throws when one that is
// there is at fault). Checked before OpenSSL is given either, since loading
// the configuration may load the module.
bool MayLoadFrom(const std::string& folder, const std::string& configuration) {
  const bool separated = !folder.empty() && folder.back() == '/';
  const std::string module = folder + (separated ? "fips.so" : "/fips.so");
  return WindowsPlatform::MayUseFileBesideProgram(configuration) &&
         WindowsPlatform::MayUseFileBesideProgram(module);
}

}  // namespace

OSSL_PROVIDER* LoadFipsProvider(const FileLocation* programDirectory) {
  const std::string modules = FIPSModulesDirectory(FIPSDirectoryText(programDirectory));
  const std::string configuration = modules + "fipsmodule.cnf";
  bool loaded = false;
  if (MayLoadFrom(modules, configuration)) {
    if (OSSL_PROVIDER_set_default_search_path(nullptr, modules.c_str()) != 1) {
      throw VOQ_FIPS_mode_set_Failed();
    }
    loaded = OSSL_LIB_CTX_load_config(nullptr, configuration.c_str()) == 1;
  }
  if (!loaded) {
    const std::string fallback = FallbackFipsConfigurationPath();
    const std::string programDirectoryText = fallback.substr(0, fallback.rfind('/'));
    if (!MayLoadFrom(programDirectoryText, fallback)) throw Load_Fips_Configuration_Failed();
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
