// The crypto set-up: OpenSSL is set up once per process by the program
// itself (never by libcurl), in FIPS mode when the mode asks for it.
//
// FIPS mode: 0 off; 1 on; 2 on with the FIPS 140-3 approved checks; 3 on
// with every check of the FIPS module. `main` decides the mode
// (DecideFIPSMode) and calls SetUpCrypto once, before any certificate or
// HTTP work; everything else only asks IsCryptoSetUp, RequireOpenSSLInitialized
// (crypto_setup_state.h, which comes with this header) or IsFipsEnabled. All
// four take one process-wide lock.
#pragma once

#include "base/files/file_location.h"
#include "crypto/openssl/crypto_setup_state.h"

// Validates and normalises the FIPS module's configuration file (see
// fips_configuration.h), loads the "default" provider and, for a mode above
// 0, the "fips" and "base" providers, switches the default properties into
// FIPS mode for a mode above 0, and builds the equivalent-issuer table. The
// configuration file is looked for below VOQ_LIBPATH, else below the given
// program directory (a file's location counts as its directory), with the
// program directory itself as the fallback; rewriteAllowed lets the check
// rewrite the file. Configuration problems stop the set-up only for a mode
// above 0.
// Returns 0 when this call set OpenSSL up; when it was set up before, loads
// nothing and returns 1 if the file was not normalised or the FIPS state
// differs from what the mode asks for, else 2.
// Throws InvalidFileAttrs (the directory's attributes cannot be read),
// VOQ_FIPS_fipsconfig_exception, OSSL_PROVIDER_load_Failed,
// VOQ_FIPS_mode_set_Failed, Load_Fips_Configuration_Failed and the failures
// of building the equivalent-issuer table; a throw leaves the set-up undone.
// After SetUpCryptoBeforeFipsMode, the first call finishes that set-up as
// a first call would set OpenSSL up (the configuration checked, the FIPS
// providers loaded and FIPS mode switched on for a mode above 0) and
// returns 0; a throw then leaves OpenSSL set up without FIPS.
int SetUpCrypto(int mode, const FileLocation* programDirectory, bool rewriteAllowed);

// Sets OpenSSL up as SetUpCrypto does for mode 0 but without looking at the
// FIPS configuration, so that a masthead can be verified before its headers
// decide the FIPS mode: nothing a masthead names is loaded before its
// signature is. IsCryptoSetUp answers true from here on, IsFipsEnabled
// false until the SetUpCrypto call that finishes the set-up. Does nothing
// when OpenSSL is set up already. Throws OSSL_PROVIDER_load_Failed and the
// failures of building the equivalent-issuer table; a throw leaves the
// set-up undone.
void SetUpCryptoBeforeFipsMode();

// Whether OpenSSL's default properties ask for FIPS providers.
bool IsFipsEnabled();
