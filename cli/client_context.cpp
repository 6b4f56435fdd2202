/*
 * Keeps the program directory and settles the text encoding and FIPS mode by trying sources in a
 * fixed order. For the encoding an empty name means "no answer here", and each function passes on
 * to its next source when it sees one. For FIPS the client setting is asked first and the masthead
 * decides only when the setting does not.
 */
#include "cli/client_context.h"

#include "cli/masthead_location.h"
#include "base/strings/ascii.h"
#include "base/charsets/charset_names.h"
#include "base/errors/utf_conversions.h"
#include "crypto/setup/crypto_setup.h"
#include "crypto/masthead/masthead_reader.h"
#include "base/settings/client_settings.h"
#include "base/registry/defined_configuration_values.h"

namespace {

// Written once at start-up on the main thread, read afterwards.
std::unique_ptr<FileLocation>& ProgramDirectorySlot() {
  static std::unique_ptr<FileLocation> directory;
  return directory;
}

// The masthead's "x-voq-ktd-charset" in the ANSI code page, or empty.
std::string MastheadKtdCharset(std::unique_ptr<FileLocation>& masthead) {
  try {
    // A null pointer asks for a lookup of the agent's own masthead, and the location found is
    // stored in the caller's pointer.
    if (!masthead) {
      FileLocation found;
      if (!QueryMastheadLocation(found)) return std::string();  // no agent
      masthead = std::make_unique<FileLocation>(std::move(found));
    }
    // The verifying read is used only once OpenSSL is set up. A call made earlier in start-up gets
    // the charset from ReadMastheadCharsets instead.
    if (IsCryptoSetUp()) {
      Masthead record;
      ReadMastheadFromFile(record, *masthead, MastheadKind::kActionSite | MastheadKind::kActionSiteToo);
      return UTF8ToAnsiStdString(UTextRange<UTF8>(record.headers.ktdCharset.Text()));
    }
    std::string report;
    std::string ktd;
    ReadMastheadCharsets(*masthead, report, ktd);
    return UTF8ToAnsiStdString(UTextRange<UTF8>(std::string_view(ktd)));
  } catch (...) {
    // No agent, no file, or an unreadable or invalid masthead.
    return std::string();
  }
}

}  // namespace

void StoreProgramDirectory(const FileLocation& directory) {
  // The previous location is freed here, so pointers handed out by StoredProgramDirectory before
  // this call no longer hold.
  ProgramDirectorySlot() = std::make_unique<FileLocation>(directory);
}

const FileLocation* StoredProgramDirectory() noexcept { return ProgramDirectorySlot().get(); }

std::string ChosenEncodingName(std::unique_ptr<FileLocation> masthead) {
  std::string name = MastheadKtdCharset(masthead);
  if (name.empty()) name = UTF8ToAnsiStdString(ConfiguredDeploymentEncodingName());
  return name;
}

std::string DeploymentEncodingName(std::unique_ptr<FileLocation> masthead) {
  std::string name = ChosenEncodingName(std::move(masthead));
  if (name.empty()) name = DefaultCharsetName();
  return name;
}

int FipsModeSetting(bool mastheadRequiresFips) {
  CopiedUString<UTF8> value;
  bool found = false;
  ReadClientSetting("_VOQClient_Cryptography_FipsMode", value, found);
  // An empty value is treated like a missing one, and an unknown word falls through as well, so
  // both leave the choice to the masthead.
  if (found && !value.IsEmpty()) {
    if (Ascii::EqualIgnoringCase(value.Text(), "required")) return 0;
    if (Ascii::EqualIgnoringCase(value.Text(), "none")) return 1;
  }
  return mastheadRequiresFips ? 2 : 3;
}

// Turns the verdict of FipsModeSetting into a mode; the two numberings differ. "required" gives
// verdict 0 and mode 2, "none" gives verdict 1 and mode 0. Without a setting, a masthead that
// requires FIPS at level 1 gives verdict 2 and mode 1, and one that does not require it gives
// verdict 3 and mode 0.
int DecideFIPSMode(const MastheadHeaderSet* masthead) {
  // A missing masthead counts as requiring FIPS, at level 0.
  const bool requiresFips = masthead == nullptr || masthead->RequiresFips();
  switch (FipsModeSetting(requiresFips)) {
    case 0: return 2;
    case 2: return masthead != nullptr ? masthead->FipsLevel() : 0;
    default: return 0;
  }
}
