/*
 * Two lookups open the same key for reading and hand it to one helper, which turns the agent's
 * storage path into the masthead's location. They differ in how they answer a key that does not
 * exist.
 */
#include "cli/masthead_location.h"

#include <string>

#include "base/errors/utf_conversions.h"
#include "base/errors/windows_error.h"
#include "win32/error_codes.h"
#include "win32/registry.h"
#include "base/strings/file_name.h"
#include "base/log/log_message.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_value.h"

namespace {

const char16_t kAgentKey[] = u"SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions";

// The masthead location of the agent's opened key, which is closed once its
// storage path is read.
FileLocation LocationOfAgentKey(Windows::RegistryKey key) {
  std::u16string storagePath = ReadRegistryString(key.Get(), u"StoragePath");
  key.Reset();
  const CopiedUString<UTF8> text = TranscodeU16ToU8(
      UTextRange<UTF16>(storagePath.data(), storagePath.data() + storagePath.size()));
  if (text.IsEmpty()) {
    OXL_LOG(UTextRange<UTF8>("critical")) << "Client StoragePath Registry entry missing.";
    throw UnknownMastheadLocation();
  }
  return FileLocation(FileLocation(text), FileName(UTextRange<UTF8>("ActionSite.tkzp")));
}

}  // namespace

FileLocation GetMastheadLocation() {
  return LocationOfAgentKey(
      Windows::OpenRegistryKey(win32::HKEY_LOCAL_MACHINE, kAgentKey, win32::KEY_READ));
}

bool QueryMastheadLocation(FileLocation& location) {
  Windows::RegistryKey key;
  const win32::DWORD status =
      Windows::TryOpenRegistryKey(win32::HKEY_LOCAL_MACHINE, kAgentKey, key, win32::KEY_READ);
  // Tested before ThrowIfError, which would turn the absent key into an exception. A missing
  // StoragePath value in an existing key still throws, from LocationOfAgentKey.
  if (status == win32::ERROR_FILE_NOT_FOUND) return false;
  Windows::ThrowIfError(status);
  // The helper returns before the assignment starts, so a throw from it leaves the caller's
  // location as it was.
  location = LocationOfAgentKey(std::move(key));
  return true;
}
