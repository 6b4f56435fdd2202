/*
 * Implements the SettingStore interface on the Windows registry. An object holds just a root
 * handle and a path, with no cached settings, so its calls work from the registry's present
 * content. Searches hand their iterator to a WindowsSettingIterator, which owns it from then on,
 * and the operations report success or failure by their bool result.
 */
#pragma once

#include "base/settings/setting_store.h"
#include "base/settings/windows_setting_iterator.h"
#include "base/strings/copied_ustring.h"
#include "win32/registry.h"

namespace WindowsPlatform {

// The settings store in the registry: under root, the store key holds one
// key per subsection, which holds one key per setting with the text values
// "value" and "effective date". Every operation opens what it needs and
// closes it again.
class WindowsSettingStore : public SettingStore<WindowsSettingIterator> {
 public:
  WindowsSettingStore(win32::HKEY root, const UTextRange<UTF8>& storePath);

  bool IterateSubsection(WindowsSettingIterator& out, const UTextRange<UTF8>& subsection) override;
  bool FindSetting(WindowsSettingIterator& out, const UTextRange<UTF8>& subsection,
                   const UTextRange<UTF8>& name) override;
  bool SetValue(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                const UTextRange<UTF8>& value, TimePoint date, bool* superseded) override;
  bool SetValueOnly(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                    const UTextRange<UTF8>& value) override;
  bool SetEffectiveDate(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                        TimePoint date) override;
  bool DeleteValue(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                   TimePoint date, bool* superseded) override;
  bool FlushStore() override;
  bool FlushSubsection(const UTextRange<UTF8>& subsection) override;
  bool FlushSetting(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name) override;
  bool ClearAllEffectiveDates() override;
  bool ClearEffectiveDates(const UTextRange<UTF8>& subsection) override;
  bool DeleteSetting(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name) override;
  bool DeleteSettingsWithPrefix(const UTextRange<UTF8>& subsection,
                                const UTextRange<UTF8>& prefix) override;
  bool DeleteAllSettings() override;
  // Removes the settings but keeps the subsection's own key, because DeleteAllSettings calls this
  // while it enumerates the subsection keys by index.
  bool DeleteSubsectionSettings(const UTextRange<UTF8>& subsection) override;

 private:
  CopiedUString<UTF8> SubsectionPath(const UTextRange<UTF8>& subsection) const;
  bool Flush(const UTextRange<UTF8>& keyPath);
  // This template and the next are defined in the source file, so code elsewhere cannot
  // instantiate them.
  template <class Step>
  bool ForEachSetting(const UTextRange<UTF8>& subsection, Step step);
  template <class Call>
  bool ForEachSubsection(Call call);

  // This class does not close the handle, so it must stay open for as long as the store is used.
  win32::HKEY root_;
  // Relative to root_ and given without a trailing separator, since SubsectionPath adds one.
  CopiedUString<UTF8> storePath_;
};

}  // namespace WindowsPlatform
