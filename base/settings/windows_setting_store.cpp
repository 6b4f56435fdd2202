/*
 * Maps subsection and setting names to registry paths below one store key and carries out the
 * store operations there. Writes refuse empty names, build a WindowsSetting for the path and leave
 * the handling of dates to it; a value to be written first goes through StoredValue. Bulk
 * operations have two layers: ForEachSubsection walks the subsection keys, and ForEachSetting
 * walks the settings of one subsection through an owned iterator. Both go on after a failed step
 * and report it in the final result.
 */
#include "base/settings/windows_setting_store.h"

#include "base/errors/utf_conversions.h"
#include "base/files/windows_path.h"
#include "base/registry/registry_key.h"
#include "base/registry/registry_subkey.h"
#include "base/settings/protect_setting_value.h"
#include "base/settings/protected_setting_names.h"
#include "base/settings/windows_setting.h"
#include "base/strings/ascii.h"
#include "win32/error_codes.h"

namespace WindowsPlatform {
namespace {

const UTextRange<UTF8> kSeparator("\\");

// An empty subsection or name would address the key above the setting and
// write its values there; such writes are refused.
bool Addressable(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name) {
  return !subsection.IsEmpty() && !name.IsEmpty();
}

// Registry key names ignore letter case, so a name that differs from a
// protected one only in case addresses the same setting and must be
// protected as well.
bool IsProtectedName(const UTextRange<UTF8>& name) {
  if (ProtectedSettingNames::Contains(name)) return true;
  // The lookup above settles the exact spelling; this scan compares the entries one by one without
  // regard to ASCII case, so TOKEN would match an entry Token.
  for (const auto& entry : ProtectedSettingNames::Instance()) {
    if (Ascii::EqualIgnoringCase(entry.first.Text(), name)) return true;
  }
  return false;
}

// The value to store: protected names get their value protected first.
CopiedUString<UTF8> StoredValue(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) {
  if (IsProtectedName(name)) return ProtectSettingValue(value);
  return CopiedUString<UTF8>(value);
}

}  // namespace

WindowsSettingStore::WindowsSettingStore(win32::HKEY root, const UTextRange<UTF8>& storePath)
    : root_(root), storePath_(storePath) {}

// With store path Software\Demo and subsection Audio the result is Software\Demo\Audio. Nothing is
// checked here, so callers that must not get an empty subsection test for it first.
CopiedUString<UTF8> WindowsSettingStore::SubsectionPath(const UTextRange<UTF8>& subsection) const {
  return storePath_.Text() + kSeparator + subsection;
}

// True says only that out now owns an iterator, not that the subsection holds settings; AtEnd
// tells that.
bool WindowsSettingStore::IterateSubsection(WindowsSettingIterator& out,
                                            const UTextRange<UTF8>& subsection) {
  out.Reset(new WSIInternal(root_, storePath_.Text(), subsection));
  return true;
}

bool WindowsSettingStore::FindSetting(WindowsSettingIterator& out,
                                      const UTextRange<UTF8>& subsection,
                                      const UTextRange<UTF8>& name) {
  if (!Addressable(subsection, name)) {
    // Emptying the handle drops the iterator of an earlier search, so a caller that ignores the
    // result finds nothing instead of a stale setting; DeleteSetting relies on this.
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
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  // The local copy keeps the text alive while the setting works with the range into it.
  const CopiedUString<UTF8> stored = StoredValue(name, value);
  return setting.SetValue(stored.Text(), date, superseded);
}

// Takes no date, yet a protected name still gets its value protected, as in SetValue.
bool WindowsSettingStore::SetValueOnly(const UTextRange<UTF8>& subsection,
                                       const UTextRange<UTF8>& name,
                                       const UTextRange<UTF8>& value) {
  if (!Addressable(subsection, name)) return false;
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  const CopiedUString<UTF8> stored = StoredValue(name, value);
  return setting.SetValueOnly(stored.Text());
}

bool WindowsSettingStore::SetEffectiveDate(const UTextRange<UTF8>& subsection,
                                           const UTextRange<UTF8>& name, TimePoint date) {
  if (!Addressable(subsection, name)) return false;
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  return setting.SetEffectiveDate(date);
}

bool WindowsSettingStore::DeleteValue(const UTextRange<UTF8>& subsection,
                                      const UTextRange<UTF8>& name, TimePoint date,
                                      bool* superseded) {
  if (!Addressable(subsection, name)) return false;
  WindowsSetting setting(root_, SubsectionPath(subsection).Text(), name);
  return setting.MarkDeleted(date, superseded);
}

bool WindowsSettingStore::Flush(const UTextRange<UTF8>& keyPath) {
  const auto widePath = MakeWideText(keyPath);
  Windows::RegistryKey key;
  // The key is opened, not created, so flushing a path that has no key gives false.
  if (Windows::TryOpenRegistryKey(root_, widePath.begin(), key, win32::KEY_WRITE) !=
      win32::ERROR_SUCCESS) {
    return false;
  }
  return win32::RegFlushKey(key.Get()) == static_cast<win32::LSTATUS>(win32::ERROR_SUCCESS);
}

bool WindowsSettingStore::FlushStore() { return Flush(storePath_.Text()); }

bool WindowsSettingStore::FlushSubsection(const UTextRange<UTF8>& subsection) {
  return Flush(SubsectionPath(subsection).Text());
}

bool WindowsSettingStore::FlushSetting(const UTextRange<UTF8>& subsection,
                                       const UTextRange<UTF8>& name) {
  return Flush((SubsectionPath(subsection).Text() + kSeparator + name).Text());
}

// A failed step is remembered but does not stop the walk: with three settings and a failure at the
// second, the third is still handled and the result is false. A subsection without settings gives
// true.
template <class Step>
bool WindowsSettingStore::ForEachSetting(const UTextRange<UTF8>& subsection, Step step) {
  WindowsSettingIterator it;
  IterateSubsection(it, subsection);
  bool result = true;
  while (it.Get() != nullptr && !it->AtEnd()) {
    if (!step(*it.Get())) result = false;
    // Next also runs after a step that deleted the current setting, so the iterator must be able
    // to go on from there.
    it->Next();
  }
  return result;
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
    // A setting without the prefix counts as a success, so it cannot turn the result false.
    return it.Name().StartsWith(prefix) ? it.DeleteSetting() : true;
  });
}

bool WindowsSettingStore::DeleteSetting(const UTextRange<UTF8>& subsection,
                                        const UTextRange<UTF8>& name) {
  WindowsSettingIterator it;
  FindSetting(it, subsection, name);
  // Nothing to delete counts as success. An empty subsection or name ends here too, since
  // FindSetting leaves the handle empty.
  if (it.Get() == nullptr || it->AtEnd()) return true;
  return it->DeleteSetting();
}

// False has two meanings: a call failed while the remaining ones still ran, or an exception from
// opening, converting or a call ended the walk early and left later subsections untouched.
template <class Call>
bool WindowsSettingStore::ForEachSubsection(Call call) {
  try {
    const auto widePath = MakeWideText(storePath_.Text());
    Windows::RegistryKey key =
        Windows::OpenRegistryKey(root_, widePath.begin(),
                                 win32::KEY_READ | win32::KEY_CREATE_SUB_KEY | win32::KEY_SET_VALUE);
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
}

// Deletes keys one level below the enumerated ones. Were subsection 0 itself deleted, the former 1
// would move to index 0 and the walk, going on to index 1, would skip it.
bool WindowsSettingStore::DeleteAllSettings() {
  return ForEachSubsection(
      [this](const UTextRange<UTF8>& subsection) { return DeleteSubsectionSettings(subsection); });
}

bool WindowsSettingStore::ClearAllEffectiveDates() {
  return ForEachSubsection(
      [this](const UTextRange<UTF8>& subsection) { return ClearEffectiveDates(subsection); });
}

}  // namespace WindowsPlatform
