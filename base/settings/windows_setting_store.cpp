#include "base/settings/windows_setting_store.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors/utf_conversions.h"
#include "base/files/windows_path.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_subkey.h"
#include "base/settings/protect_setting_value.h"
#include "base/settings/protected_setting_names.h"
#include "base/settings/windows_setting.h"
#include "win32/error_codes.h"
#include "win32/registry_name.h"
#include "win32/registry_write_batch.h"

namespace WindowsPlatform {
namespace {

const UTextRange<UTF8> kSeparator("\\");

// A subsection or setting name must name a key of its own. An empty one
// would address the key above it (an empty subsection the store key with the
// subsection keys), and one holding a NUL would reach the system call cut
// short at the NUL and so address another setting. Such names are refused on
// every path and touch nothing.
bool Nameable(const UTextRange<UTF8>& name) { return !name.IsEmpty() && !name.Contains('\0'); }

bool Addressable(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name) {
  return Nameable(subsection) && Nameable(name);
}

std::u16string_view View(const CopiedUString<UTF16>& text) {
  return std::u16string_view(text.begin(), text.Length());
}

// The protected names as the registry compares key names.
const std::set<std::u16string>& FoldedProtectedNames() {
  static const std::set<std::u16string> names = [] {
    std::set<std::u16string> folded;
    for (const auto& entry : ProtectedSettingNames::Instance()) {
      folded.insert(win32::FoldRegistryName(View(TranscodeU8ToU16(entry.first.Text()))));
    }
    return folded;
  }();
  return names;
}

// True when the setting key is a protected setting's key. The registry
// resolves the key path itself (one trailing "\" ignored) and compares names
// by its own case folding, wider than ASCII ("\u017F" is "S", "\u0131" is
// "I"), so the key's last name as the registry resolves it is compared as
// the registry compares it: every name that reaches a protected setting's
// key is protected.
bool IsProtectedKey(const UTextRange<UTF8>& name, const UTextRange<UTF8>& keyPath) {
  if (ProtectedSettingNames::Contains(name)) return true;
  std::vector<std::u16string> names;
  if (win32::SplitRegistryKeyPath(View(TranscodeU8ToU16(keyPath)), names) != win32::ERROR_SUCCESS ||
      names.empty()) {
    return false;  // no key the registry would write
  }
  return FoldedProtectedNames().count(win32::FoldRegistryName(names.back())) != 0;
}

// A change of the store's registry calls reaching the hive file as one
// write: the result is false when the change failed or its write did.
template <class Change>
bool AsOneWrite(Change change) {
  win32::RegistryWriteBatch batch;
  const bool done = change();
  return batch.Commit() == win32::ERROR_SUCCESS && done;
}

}  // namespace

WindowsSettingStore::WindowsSettingStore(win32::HKEY root, const UTextRange<UTF8>& storePath)
    : root_(root), storePath_(storePath) {}

CopiedUString<UTF8> WindowsSettingStore::SubsectionPath(const UTextRange<UTF8>& subsection) const {
  return storePath_.Text() + kSeparator + subsection;
}

CopiedUString<UTF8> WindowsSettingStore::StoredValue(const UTextRange<UTF8>& subsection,
                                                     const UTextRange<UTF8>& name,
                                                     const UTextRange<UTF8>& value) const {
  const CopiedUString<UTF8> keyPath = SubsectionPath(subsection).Text() + kSeparator + name;
  if (IsProtectedKey(name, keyPath.Text())) return ProtectSettingValue(value);
  return CopiedUString<UTF8>(value);
}

bool WindowsSettingStore::IterateSubsection(WindowsSettingIterator& out,
                                            const UTextRange<UTF8>& subsection) {
  if (!Nameable(subsection)) {
    out.Reset();
    return false;
  }
  out.Reset(new WSIInternal(root_, storePath_.Text(), subsection));
  return true;
}

bool WindowsSettingStore::FindSetting(WindowsSettingIterator& out,
                                      const UTextRange<UTF8>& subsection,
                                      const UTextRange<UTF8>& name) {
  if (!Addressable(subsection, name)) {
    out.Reset();
    return false;
  }
  out.Reset(new WSIInternal(root_, storePath_.Text(), subsection, name));
  return true;
}

bool WindowsSettingStore::SetValue(const UTextRange<UTF8>& subsection,
                                   const UTextRange<UTF8>& name, const UTextRange<UTF8>& value,
                                   TimePoint date, bool* superseded) {
  if (!Addressable(subsection, name)) return false;
  const CopiedUString<UTF8> stored = StoredValue(subsection, name, value);
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  return AsOneWrite([&] { return setting.SetValue(stored.Text(), date, superseded); });
}

bool WindowsSettingStore::SetValueOnly(const UTextRange<UTF8>& subsection,
                                       const UTextRange<UTF8>& name,
                                       const UTextRange<UTF8>& value) {
  if (!Addressable(subsection, name)) return false;
  const CopiedUString<UTF8> stored = StoredValue(subsection, name, value);
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  return AsOneWrite([&] { return setting.SetValueOnly(stored.Text()); });
}

bool WindowsSettingStore::SetEffectiveDate(const UTextRange<UTF8>& subsection,
                                           const UTextRange<UTF8>& name, TimePoint date) {
  if (!Addressable(subsection, name)) return false;
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  return AsOneWrite([&] { return setting.SetEffectiveDate(date); });
}

bool WindowsSettingStore::DeleteValue(const UTextRange<UTF8>& subsection,
                                      const UTextRange<UTF8>& name, TimePoint date,
                                      bool* superseded) {
  if (!Addressable(subsection, name)) return false;
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  return AsOneWrite([&] { return setting.MarkDeleted(date, superseded); });
}

bool WindowsSettingStore::Flush(const UTextRange<UTF8>& keyPath) {
  const auto widePath = MakeWideText(keyPath);
  Windows::RegistryKey key;
  if (Windows::TryOpenRegistryKey(root_, widePath.begin(), key, win32::KEY_WRITE) !=
      win32::ERROR_SUCCESS) {
    return false;
  }
  return win32::RegFlushKey(key.Get()) == static_cast<win32::LSTATUS>(win32::ERROR_SUCCESS);
}

bool WindowsSettingStore::FlushStore() { return Flush(storePath_.Text()); }

bool WindowsSettingStore::FlushSubsection(const UTextRange<UTF8>& subsection) {
  if (!Nameable(subsection)) return false;
  return Flush(SubsectionPath(subsection).Text());
}

bool WindowsSettingStore::FlushSetting(const UTextRange<UTF8>& subsection,
                                       const UTextRange<UTF8>& name) {
  if (!Addressable(subsection, name)) return false;
  return Flush((SubsectionPath(subsection).Text() + kSeparator + name).Text());
}

template <class Step>
bool WindowsSettingStore::ForEachSetting(const UTextRange<UTF8>& subsection, Step step) {
  if (!Nameable(subsection)) return false;
  return AsOneWrite([&] {
    WindowsSettingIterator it;
    IterateSubsection(it, subsection);
    bool result = true;
    while (it.Get() != nullptr && !it->AtEnd()) {
      if (!step(*it.Get())) result = false;
      it->Next();
    }
    return result;
  });
}

bool WindowsSettingStore::ClearEffectiveDates(const UTextRange<UTF8>& subsection) {
  return ForEachSetting(subsection, [](WSIInterface& it) { return it.DeleteEffectiveDate(); });
}

bool WindowsSettingStore::DeleteSubsectionSettings(const UTextRange<UTF8>& subsection) {
  return ForEachSetting(subsection, [](WSIInterface& it) { return it.DeleteSetting(); });
}

bool WindowsSettingStore::DeleteSettingsWithPrefix(const UTextRange<UTF8>& subsection,
                                                   const UTextRange<UTF8>& prefix) {
  return ForEachSetting(subsection, [&prefix](WSIInterface& it) {
    return it.Name().StartsWith(prefix) ? it.DeleteSetting() : true;
  });
}

bool WindowsSettingStore::DeleteSetting(const UTextRange<UTF8>& subsection,
                                        const UTextRange<UTF8>& name) {
  WindowsSettingIterator it;
  FindSetting(it, subsection, name);
  if (it.Get() == nullptr || it->AtEnd()) return true;
  return AsOneWrite([&] { return it->DeleteSetting(); });
}

template <class Call>
bool WindowsSettingStore::ForEachSubsection(Call call) {
  return AsOneWrite([&] {
    try {
      const auto widePath = MakeWideText(storePath_.Text());
      Windows::RegistryKey key = Windows::OpenRegistryKey(
          root_, widePath.begin(), win32::KEY_READ | win32::KEY_CREATE_SUB_KEY | win32::KEY_SET_VALUE);
      bool result = true;
      Windows::RegistrySubkeyInfo subkey;
      // The subsection keys stay in place, so the indexes stay valid.
      for (win32::DWORD index = 0; Windows::EnumerateRegistrySubkey(key.Get(), index, subkey);
           ++index) {
        const auto name = TranscodeU16ToU8(
            UTextRange<UTF16>(subkey.name.data(), subkey.name.data() + subkey.name.size()));
        if (!call(name.Text())) result = false;
      }
      return result;
    } catch (...) {
      return false;
    }
  });
}

bool WindowsSettingStore::DeleteAllSettings() {
  return ForEachSubsection(
      [this](const UTextRange<UTF8>& subsection) { return DeleteSubsectionSettings(subsection); });
}

bool WindowsSettingStore::ClearAllEffectiveDates() {
  return ForEachSubsection(
      [this](const UTextRange<UTF8>& subsection) { return ClearEffectiveDates(subsection); });
}

}  // namespace WindowsPlatform
