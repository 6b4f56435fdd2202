/*
 * Moves the session cache between its file, the in-memory record and the environment. Loading
 * checks the places it depends on, empties the record, reads the file for a request only and lets
 * the environment override the result. Saving goes the other way: the record becomes JSON text,
 * which then replaces the file. The token passes through ProtectToken on the way out and
 * UnprotectToken on the way in, so the two must stay inverses of each other.
 */
#include "cli/cli_configuration.h"

#include <string>
#include <vector>

#include "cli/data_directory.h"
#include "cli/environment_value.h"
#include "base/codecs/base64.h"
#include "base/json/json_reading.h"
#include "base/json/json_writer.h"
#include "base/strings/ustring_builder.h"
#include "base/system/data_protection.h"
#include "base/files/file_io_error.h"
#include "base/files/whole_file_writing.h"
#include "server/required_json_members.h"

namespace {

const UTextRange<UTF8> kFileName("cli.config");

// The environment's overrides, applied in this order.
void ApplyEnvironment(CLIConfiguration& configuration) {
  // These run after the cache is read, so a variable wins over the file. The session has no
  // variable and stays as it was read.
  GetEnvironmentValue(UTextRange<UTF8>("OXL_SERVER"), configuration.host);
  GetEnvironmentValue(UTextRange<UTF8>("OXL_USER"), configuration.user);
  GetEnvironmentValue(UTextRange<UTF8>("OXL_PASSWORD"), configuration.password);
  GetEnvironmentValue(UTextRange<UTF8>("OXL_TOKEN"), configuration.token);
}

const std::uint8_t* Bytes(const char* p) { return reinterpret_cast<const std::uint8_t*>(p); }

// The stored form of a token: its bytes protected for the current user, in
// Base64.
std::string ProtectToken(const SessionToken& token) {
  const UTextRange<UTF8> text = token.Text().Text();
  std::vector<std::uint8_t> blob = Windows::ProtectData(
      std::span<const std::uint8_t>(Bytes(text.begin()), text.Length()), nullptr, {}, nullptr, 0);
  return Base64Encode(blob.data(), blob.data() + blob.size());
}

// The token text of a stored form; a form that does not decode or unprotect
// is taken as the token text itself (a file written without protection).
CopiedUString<UTF8> UnprotectToken(const CopiedUString<UTF8>& stored) {
  // Text that is not in stored form can fail at two points: Base64Decode throws, or the decoded
  // bytes do not unprotect and the call returns false. Both lead to the same answer, the input
  // unchanged.
  try {
    const std::vector<std::uint8_t> blob = Base64Decode(Bytes(stored.begin()), Bytes(stored.end()));
    std::vector<std::uint8_t> clear;
    if (!Windows::TryUnprotectData(blob, {}, nullptr, 0, clear)) return stored;
    CopiedUString<UTF8> text(UTextRange<UTF8>(reinterpret_cast<const char*>(clear.data()),
                                              reinterpret_cast<const char*>(clear.data() + clear.size())));
    // The text must be built before this line, because the range it is copied from points into
    // these bytes.
    Windows::WipeBytes(clear);
    return text;
  } catch (...) {
    return stored;
  }
}

// Only a missing file counts as an empty cache. Any other failure to read or parse leaves this
// function, so a damaged file is reported instead of being taken for no login.
void ReadCacheFile(CLIConfiguration& configuration) {
  SharingPtr<JSONValue> root;
  try {
    root = ReadJSONFile(CLIDataDirectory().Join(kFileName));
  } catch (const FileNotFoundError&) {
    return;
  }
  GetRequiredJSONString(root, UTextRange<UTF8>("host"), configuration.host, true);
  GetRequiredJSONString(root, UTextRange<UTF8>("user"), configuration.user, true);
  // UnprotectToken is handed over as the conversion for this member, which is how files with a
  // protected token and files with a plain one are both accepted.
  GetRequiredJSONSessionToken(root, UTextRange<UTF8>("session"), configuration.session, true,
                              &UnprotectToken);
}

}  // namespace

CLIConfiguration::CLIConfiguration(const UTextRange<UTF8>& host, const UTextRange<UTF8>& user,
                                   const SessionTokenPtr& session)
    : host(host), user(user), session(CopySessionToken(session)) {}

// Written out because the session is held by pointer and needs CopySessionToken; a new field must
// be added to this list by hand or copies will lack it.
CLIConfiguration::CLIConfiguration(const CLIConfiguration& other)
    : host(other.host),
      user(other.user),
      session(CopySessionToken(other.session)),
      password(other.password),
      token(other.token) {}

CLIConfiguration& CLIConfiguration::operator=(const CLIConfiguration& other) {
  if (this != &other) {
    // Everything that can throw happens while making the copy. The move after it is noexcept, so a
    // failed assignment leaves the target as it was.
    CLIConfiguration copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void LoadCLIConfiguration(CLIConfiguration& configuration, bool forLogin) {
  // Before anything is sent: the session cache, and the key that protects
  // its session (the one a login stores, the one a request opens), must be
  // the user's own.
  RequireOwnDataFile(CLIDataDirectory().Join(kFileName));
  Windows::RequireOwnProtectionKeyPlace();
  // Clears what the caller's record held before, so that no field of an earlier load survives
  // where neither file nor environment supplies one.
  configuration = CLIConfiguration();
  // A login skips the cache, so the host and user of the previous session do not become its
  // defaults.
  if (!forLogin) ReadCacheFile(configuration);
  ApplyEnvironment(configuration);
}

CopiedUString<UTF8> CLIConfigurationToJSON(const CLIConfiguration& configuration) {
  UStringBuilder<UTF8> builder(128);
  // The writer puts its output into the builder, so the builder must outlive it and the document
  // must be ended before TakeText.
  JSONWriter writer(builder);
  writer.BeginDocument().BeginObject();
  writer.Name(UTextRange<UTF8>("host")).String(configuration.host.Text());
  writer.Name(UTextRange<UTF8>("user")).String(configuration.user.Text());
  writer.Name(UTextRange<UTF8>("session"));
  if (configuration.session) {
    const std::string stored = ProtectToken(*configuration.session);
    writer.String(UTextRange<UTF8>(stored.data(), stored.data() + stored.size()));
  } else {
    writer.Null();
  }
  writer.EndObject().EndDocument();
  return builder.TakeText();
}

void SaveCLIConfiguration(const CLIConfiguration& configuration) {
  // The text is completed before the file is touched: if protecting the token fails, the old cache
  // file is still there.
  const CopiedUString<UTF8> text = CLIConfigurationToJSON(configuration);
  const FileLocation file = CLIDataDirectory().Join(kFileName);
  RequireOwnDataFile(file);
  WindowsPlatform::WriteWholeFile(text.Text(), file);
}
