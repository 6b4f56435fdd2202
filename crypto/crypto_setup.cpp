/*
 * Sets up OpenSSL for the process: it checks the FIPS configuration, loads the providers, sets the
 * default properties for or against FIPS, and registers the private extensions and the issuer
 * table. One process-wide state remembers the providers and whether set-up finished, and its lock
 * is held for set-up and queries alike. RequireOpenSSLInitialized throws until a SetUpCrypto call
 * has succeeded.
 */
#include "crypto/crypto_setup.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "base/errors/utf_conversions.h"
#include "crypto/equivalent_issuer_table.h"
#include "crypto/fips_configuration.h"
#include "crypto/fips_provider.h"
#include "crypto/openssl_errors.h"
#include "crypto/private_extensions.h"
#include "base/sync/critical_section.h"

namespace {

struct CryptoSetUpState {
  CriticalSection lock;
  bool setUp = false;
  int mode = 0;
  OSSL_PROVIDER* defaultProvider = nullptr;
  OSSL_PROVIDER* fipsProvider = nullptr;
  OSSL_PROVIDER* baseProvider = nullptr;
};

// Made on first use and kept to the end of the process; the providers stay
// loaded as long.
CryptoSetUpState& State() {
  static CryptoSetUpState state;
  return state;
}

// Frees the calling thread's OpenSSL state when the thread ends; every
// thread that asks the set-up registers one.
struct OpenSSLThreadStop {
  ~OpenSSLThreadStop() { OPENSSL_thread_stop(); }
};

void RegisterThreadStop() noexcept {
  // Being thread-local, it is built on a thread's first call and destroyed when that thread ends;
  // further calls add nothing.
  static thread_local OpenSSLThreadStop stop;
  (void)stop;
}

}  // namespace

int SetUpCrypto(int mode, const FileLocation* programDirectory, bool rewriteAllowed) {
  RegisterThreadStop();
  CryptoSetUpState& state = State();
  CriticalSectionLock lock = state.lock.Lock();

  const std::string path = FIPSModulesDirectory(FIPSDirectoryText(programDirectory)) +
                           "fipsmodule.cnf";
  bool changed = false;
  try {
    changed = CheckFipsConfiguration(path, mode, !rewriteAllowed);
  } catch (const VOQ_FIPS_fipsconfig_exception&) {
    // A configuration failure ends the call only when FIPS is asked for; otherwise it is dropped
    // and counts as no change.
    if (mode > 0) throw;
  }

  if (state.setUp) {
    const bool fips = EVP_default_properties_is_fips_enabled(nullptr) != 0;
    // After the first set-up nothing is reloaded or switched. The answer is 1 when the
    // configuration check reported a change or the active FIPS state differs from the one asked
    // for, else 2: set-up with mode 0 followed by a call with mode 1 gives 1.
    return changed || fips != (mode > 0) ? 1 : 2;
  }

  // A provider kept from an attempt that failed later is reused, so a retry does not load it
  // twice.
  if (state.defaultProvider == nullptr) {
    state.defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    if (state.defaultProvider == nullptr) throw OSSL_PROVIDER_load_Failed();
  }
  if (mode > 0) {
    if (state.fipsProvider == nullptr) state.fipsProvider = LoadFipsProvider(programDirectory);
    // The FIPS provider has no key encoders or decoders of its own; the base provider supplies
    // them.
    if (state.baseProvider == nullptr) {
      state.baseProvider = OSSL_PROVIDER_load(nullptr, "base");
      if (state.baseProvider == nullptr) {
        // The FIPS provider is let go and its pointer cleared, so a retry loads the pair again.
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
  state.setUp = true;
  ASN1_STRING_set_default_mask_asc("default");
  try {
    OpenSSL::RegisterPrivateExtensions();
    SiteCertificate::EquivalentIssuerTable();
  } catch (...) {
    // The flag was raised before the registrations, so it is taken back here; otherwise later
    // calls would take the early return and never finish them.
    state.setUp = false;
    throw;
  }
  return 0;
}

bool IsCryptoSetUp() {
  RegisterThreadStop();
  CryptoSetUpState& state = State();
  CriticalSectionLock lock = state.lock.Lock();
  return state.setUp;
}

void RequireOpenSSLInitialized() {
  if (!IsCryptoSetUp()) throw OpenSSLNotInitialized();
}

bool IsFipsEnabled() {
  RegisterThreadStop();
  CryptoSetUpState& state = State();
  CriticalSectionLock lock = state.lock.Lock();
  // Asks OpenSSL for the active default properties, under the lock so that a set-up in progress is
  // not seen halfway.
  return EVP_default_properties_is_fips_enabled(nullptr) != 0;
}
