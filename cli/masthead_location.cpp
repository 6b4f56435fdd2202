#include "cli/masthead_location.h"

#include <string>

#include "base/errors/utf_conversions.h"
#include "win32/registry.h"
#include "base/strings/file_name.h"
#include "base/log/log_message.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_value.h"

FileLocation GetMastheadLocation() {
  std::u16string storagePath;
  {
    Windows::RegistryKey key = Windows::OpenRegistryKey(
        win32::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions",
        win32::KEY_READ);
    storagePath = ReadRegistryString(key.Get(), u"StoragePath");
  }
  const CopiedUString<UTF8> text = TranscodeU16ToU8(
      UTextRange<UTF16>(storagePath.data(), storagePath.data() + storagePath.size()));
  if (text.IsEmpty()) {
    OXL_LOG(UTextRange<UTF8>("critical")) << "Client StoragePath Registry entry missing.";
    throw UnknownMastheadLocation();
  }
  return FileLocation(FileLocation(text), FileName(UTextRange<UTF8>("ActionSite.tkzp")));
}
