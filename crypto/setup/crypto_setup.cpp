#include "crypto/setup/crypto_setup.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "base/errors/utf_conversions.h"
#include "base/files/program_directory.h"
#include "crypto/openssl/crypto_setup_state.h"
#include "crypto/x509/equivalent_issuer_table.h"
#include "crypto/setup/fips_configuration.h"
#include "crypto/setup/fips_provider.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/x509/private_extensions.h"

namespace {

// The providers the set-up loaded, kept loaded to the end of the process;
// changed only under the set-up's lock (CryptoSetUpAccess).
struct LoadedProviders {
  int mode = 0;
  bool beforeFipsMode = false;  // set up by SetUpCryptoBeforeFipsMode, not finished
  OSSL_PROVIDER* defaultProvider = nullptr;
  OSSL_PROVIDER* fipsProvider = nullptr;
  OSSL_PROVIDER* baseProvider = nullptr;
};

LoadedProviders& Providers() {
  static LoadedProviders providers;
  return providers;
}

// Marks OpenSSL set up and makes what every mode needs: the private
// extensions and the equivalent-issuer table. A throw leaves it undone.
void FinishSetUp(CryptoSetUpAccess& access) {
  access.SetSetUp(true);
  ASN1_STRING_set_default_mask_asc("default");
  try {
    OpenSSL::RegisterPrivateExtensions();
    SiteCertificate::EquivalentIssuerTable();
  } catch (...) {
    access.SetSetUp(false);
    throw;
  }
}

}  // namespace

int SetUpCrypto(int mode, const FileLocation* programDirectory, bool rewriteAllowed) {
  CryptoSetUpAccess access;
  LoadedProviders& state = Providers();

  // The configuration lies beside the program, also when it is not found in
  // the modules folder: where the system does not tell the program's folder
  // (no /proc), it counts as absent, and FIPS mode cannot be set up.
  FileLocation knownDirectory;
  const bool besideProgramKnown = programDirectory != nullptr ||
                                  WindowsPlatform::FindProgramDirectory(knownDirectory);
  if (!besideProgramKnown && mode > 0) throw Load_Fips_Configuration_Failed();
  bool changed = false;
  if (besideProgramKnown) {
    const std::string path = FIPSModulesDirectory(FIPSDirectoryText(programDirectory)) +
                             "fipsmodule.cnf";
    if (mode > 0) {
      changed = CheckFipsConfiguration(path, mode, !rewriteAllowed);
    } else {
      // Without FIPS a configuration file that is missing or cannot be
      // rewritten is no failure.
      try {
        CheckFipsConfigurationIfPresent(path, mode, !rewriteAllowed, changed);
      } catch (const VOQ_FIPS_fipsconfig_exception&) {
      }
    }
  }

  if (access.IsSetUp() && !state.beforeFipsMode) {
    const bool fips = EVP_default_properties_is_fips_enabled(nullptr) != 0;
    return changed || fips != (mode > 0) ? 1 : 2;
  }

  if (state.defaultProvider == nullptr) {
    state.defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    if (state.defaultProvider == nullptr) throw OSSL_PROVIDER_load_Failed();
  }
  if (mode > 0) {
    if (state.fipsProvider == nullptr) state.fipsProvider = LoadFipsProvider(programDirectory);
    if (state.baseProvider == nullptr) {
      state.baseProvider = OSSL_PROVIDER_load(nullptr, "base");
      if (state.baseProvider == nullptr) {
        OSSL_PROVIDER_unload(state.fipsProvider);
        state.fipsProvider = nullptr;
        throw OSSL_PROVIDER_load_Failed();
      }
    }
  }
  if (EVP_default_properties_enable_fips(nullptr, mode > 0 ? 1 : 0) != 1) {
    throw VOQ_FIPS_mode_set_Failed();
  }

  state.mode = mode;
  if (state.beforeFipsMode) {
    // The rest was done before the mode was known.
    state.beforeFipsMode = false;
    return 0;
  }
  FinishSetUp(access);
  return 0;
}

void SetUpCryptoBeforeFipsMode() {
  CryptoSetUpAccess access;
  LoadedProviders& state = Providers();
  if (access.IsSetUp()) return;
  if (state.defaultProvider == nullptr) {
    state.defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    if (state.defaultProvider == nullptr) throw OSSL_PROVIDER_load_Failed();
  }
  state.mode = 0;
  FinishSetUp(access);
  state.beforeFipsMode = true;
}

bool IsFipsEnabled() {
  CryptoSetUpAccess access;
  return EVP_default_properties_is_fips_enabled(nullptr) != 0;
}
