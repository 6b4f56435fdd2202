/*
 * Gives the process one settings store on a machine registry key and one view of its "Client"
 * subsection, through which ReadClientSetting reads. Both are function-local statics, built on
 * first use and shared by later callers.
 */
#include "base/settings/client_settings.h"

#include "base/settings/voq_subsection_settings.h"
#include "base/settings/windows_setting_store.h"
#include "win32/registry.h"

SettingStore<WindowsPlatform::WindowsSettingIterator>& ClientSettingStore() {
  // Initialisation of a local static runs once, even when several threads make the first call
  // together.
  static WindowsPlatform::WindowsSettingStore store(win32::HKEY_LOCAL_MACHINE,
                                                    "Software\\Quillon\\TessaryClient\\Settings");
  return store;
}

SubsectionStore& ClientSubsectionSettings() {
  // The store is built first, so it outlives the view.
  static VOQSubsectionSettings<SettingStore<WindowsPlatform::WindowsSettingIterator>> settings(
      ClientSettingStore(), "Client");
  return settings;
}

bool ReadClientSetting(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value, bool& found) {
  CopiedUString<UTF8> text = ClientSubsectionSettings().GetString(name, found);
  if (found) value = std::move(text);
  return found;
}
