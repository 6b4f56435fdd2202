#include "cli/start_up.h"

#include <memory>

#include "cli/client_context.h"
#include "cli/console_output.h"
#include "cli/masthead_location.h"
#include "cli/refused_place.h"
#include "base/files/file_io_error.h"
#include "cli/unexpected_error.h"
#include "base/charsets/deployment_charset.h"
#include "base/errors/exception_translators.h"
#include "base/charsets/charset_names.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/setup/crypto_setup.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/masthead/masthead_reader.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/setup/tls_cipher_list.h"
#include "base/files/program_directory.h"
#include "base/files/program_place.h"
#include "base/registry/registry_hive_check.h"
#include "win32/registry_read_batch.h"

namespace {

// The deployment character set and the program directory. The masthead and
// the settings are read now; ICU, loaded and started when first used (a
// failed start shows in every later conversion), makes the set's canonical
// name only when a command first needs it.
void SetUpTextAndProgramDirectory() {
  std::string chosen = ChosenEncodingName(nullptr);
  SetDeploymentCharsetLater([chosen = std::move(chosen)] {
    return chosen.empty() ? DefaultCharsetName() : chosen;
  });
  // Without it (no /proc), nothing beside the program is looked for.
  FileLocation programDirectory;
  if (WindowsPlatform::FindProgramDirectory(programDirectory)) {
    StoreProgramDirectory(programDirectory);
  }
}

// The agent's masthead, else "ActionSite.tkzp" beside the program (none
// when the program's folder is unknown, or when the file is not there and
// others could put it there); no failure of the agent lookup is reported.
// One beside the program that others could have put there ends the run.
FileLocation LocateAgentMasthead() {
  FileLocation location;
  try {
    QueryMastheadLocation(location);
  } catch (...) {
    // No agent, or an agent without a usable storage path.
  }
  if (!location.Exists()) {
    const FileLocation* programDirectory = StoredProgramDirectory();
    location = programDirectory != nullptr
                   ? programDirectory->Join(UTextRange<UTF8>("ActionSite.tkzp"))
                   : FileLocation();
    const std::string path(location.TextRange().begin(), location.TextRange().end());
    if (!path.empty() && !WindowsPlatform::MayUseFileBesideProgram(path)) return FileLocation();
  }
  return location;
}

// The FIPS mode and OpenSSL's set-up, from the agent's settings and the
// headers of the verified masthead (null: none), with the rewrite of the
// FIPS configuration file allowed: 0, or the exit code of a failure after
// its message.
std::int32_t SetUpCryptography(const MastheadHeaderSet* masthead) {
  try {
    SetUpCrypto(DecideFIPSMode(masthead), StoredProgramDirectory(), true);
    return 0;
  } catch (const Load_Fips_Configuration_Failed&) {
    WriteError(UTextRange<UTF8>("Error Loading FIPS configuration file."));
    return -1;
  } catch (const UnsafeFileError& refusal) {
    // A configuration or module beside the program that others could have
    // put there.
    return ReportRefusedPlace(refusal);
  } catch (...) {
    return ReportUnexpectedError();
  }
}

// The agent's masthead, read with its signature verified for the
// action-site kinds (mask 6).
void ReadAgentMasthead(Masthead& masthead, const FileLocation& location) {
  ReadMastheadFromFile(masthead, location, MastheadKind::kActionSite | MastheadKind::kActionSiteToo);
}

}  // namespace

std::int32_t StartUp(FileLocation& mastheadLocation) {
  // The encoding, the masthead's place and the FIPS mode come from one view
  // of the agent's registry settings, which is looked at once.
  const win32::RegistryReadBatch agentSettings;
  try {
    RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
    // A machine hive that is there but cannot be read whole ends the run: its
    // settings (the FIPS mode among them) must not give way to defaults.
    RequireReadableRegistryHive(win32::HKEY_LOCAL_MACHINE);
    // Nor does a user hive that another user may have put in place.
    RequireOwnUserRegistryHive();
    SetUpTextAndProgramDirectory();
    mastheadLocation = LocateAgentMasthead();
  } catch (const UnsafeFileError& refusal) {
    return ReportRefusedPlace(refusal);
  } catch (...) {
    return ReportUnexpectedError();
  }
  // The masthead's headers decide nothing before its signature is verified:
  // OpenSSL is set up without FIPS for the check, and the set-up is finished
  // for the mode the verified headers ask for, so that a masthead that does
  // not verify ends the run before anything it names is loaded.
  std::unique_ptr<Masthead> masthead;
  try {
    if (mastheadLocation.Exists()) {
      SetUpCryptoBeforeFipsMode();
      masthead = std::make_unique<Masthead>();
      ReadAgentMasthead(*masthead, mastheadLocation);
    }
  } catch (...) {
    return ReportUnexpectedError();
  }
  if (const std::int32_t failed = SetUpCryptography(masthead ? &masthead->headers : nullptr)) {
    return failed;
  }
  // Its "x-voq-tls-ciphers" value becomes the TLS cipher list (an absent
  // header gives an empty value, and so the default list); in FIPS mode it
  // is verified once more, by that mode's own checks.
  try {
    if (masthead) {
      if (IsFipsEnabled()) ReadAgentMasthead(*masthead, mastheadLocation);
      SetTLSCipherList(masthead->headers.tlsCiphers);
    }
  } catch (...) {
    return ReportUnexpectedError();
  }
  return 0;
}
