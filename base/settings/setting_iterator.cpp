/*
 * Walks the settings of one subsection by subkey index, or stands on a single named one. Next
 * reopens the subsection's key at each step and asks for the subkey at index_, so the walk carries
 * a position rather than an open key. While walking, index_ is one ahead of the setting shown,
 * which is why DeleteSetting has to move it back.
 */
#include "base/settings/setting_iterator.h"

#include "base/errors/utf_conversions.h"
#include "base/files/windows_path.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_subkey.h"
#include "win32/error_codes.h"

namespace WindowsPlatform {
namespace {

CopiedUString<UTF8> SubsectionPath(const UTextRange<UTF8>& storePath,
                                   const UTextRange<UTF8>& subsection) {
  CopiedUString<UTF8> path(storePath);
  path.Append(UTextRange<UTF8>("\\"));
  path.Append(subsection);
  return path;
}

}  // namespace

WSIInternal::WSIInternal(win32::HKEY root, const UTextRange<UTF8>& storePath,
                         const UTextRange<UTF8>& subsection)
    : root_(root), path_(SubsectionPath(storePath, subsection)), single_(0), atEnd_(0), index_(0) {
  // Presents subkey 0 and leaves index_ at 1; with no subkey, or a key that does not open, the
  // iterator starts at end.
  Next();
}

WSIInternal::WSIInternal(win32::HKEY root, const UTextRange<UTF8>& storePath,
                         const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name)
    : root_(root),
      path_(SubsectionPath(storePath, subsection)),
      single_(1),
      atEnd_(0),
      index_(0),
      current_(root, path_, name) {
  // A setting with a date but no value still exists, so the iterator can stand on a deleted
  // setting.
  if (!current_.Exists()) atEnd_ = 1;
}

WSIInternal::WSIInternal(win32::HKEY root, const UTextRange<UTF8>& path, std::uint8_t single,
                         std::uint8_t atEnd, std::uint32_t index, const RegImpSetting& current)
    : root_(root), path_(path), single_(single), atEnd_(atEnd), index_(index), current_(current) {}

WSIInterface& WSIInternal::Next() {
  if (single_ != 0) {
    atEnd_ = 1;
    return *this;
  }
  try {
    const auto widePath = MakeWideText(path_);
    Windows::RegistryKey key;
    if (Windows::TryOpenRegistryKey(root_, widePath.begin(), key, win32::KEY_READ) !=
        win32::ERROR_SUCCESS) {
      atEnd_ = 1;
      return *this;
    }
    Windows::RegistrySubkeyInfo subkey;
    // Running out of subkeys and a failed read both end the walk.
    if (Windows::TryEnumerateRegistrySubkey(key.Get(), index_, subkey) != win32::ERROR_SUCCESS) {
      atEnd_ = 1;
      return *this;
    }
    const auto name = TranscodeU16ToU8(
        UTextRange<UTF16>(subkey.name.data(), subkey.name.data() + subkey.name.size()));
    current_ = WindowsSetting(root_, path_, name);
    // Advanced only after current_ is replaced, so a step that throws does not count its subkey as
    // presented.
    ++index_;
  } catch (...) {
    atEnd_ = 1;
  }
  return *this;
}

// With subkey 2 current, index_ is 3; once it is deleted the former subkey 3 has index 2, which
// the next step must ask for. A failed deletion leaves the position alone.
bool WSIInternal::DeleteSetting() {
  if (!current_.DeleteKey()) return false;
  // The subkeys after the deleted one move down one index. A single-setting
  // iterator, which never enumerates, stays at index 0.
  if (index_ > 0) --index_;
  return true;
}

WSIInterface* WSIInternal::Clone() {
  return new WSIInternal(Root(), Path(), IsSingle() ? 1 : 0, AtEnd() ? 1 : 0, Index(), Setting());
}

}  // namespace WindowsPlatform
