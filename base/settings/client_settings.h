#pragma once

#include "base/settings/setting_store.h"
#include "base/settings/subsection_store.h"
#include "base/settings/windows_setting_iterator.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The agent's settings store under HKEY_LOCAL_MACHINE, built on first use.
SettingStore<WindowsPlatform::WindowsSettingIterator>& ClientSettingStore();

// Its "Client" subsection, built on first use (after the store).
SubsectionStore& ClientSubsectionSettings();

// Reads one client setting. value receives its text only when it is found;
// otherwise value keeps what it held. Returns found.
bool ReadClientSetting(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value, bool& found);
