#pragma once

#include "core/copied_ustring.h"
#include "core/utext_range.h"
#include "platform/windows/setting_store.h"
#include "platform/windows/subsection_store.h"
#include "platform/windows/windows_setting_iterator.h"

// The agent's settings store under HKEY_LOCAL_MACHINE, built on first use.
SettingStore<WindowsPlatform::WindowsSettingIterator>& ClientSettingStore();

// Its "Client" subsection, built on first use (after the store).
SubsectionStore& ClientSubsectionSettings();

// Reads one client setting. value receives its text only when it is found;
// otherwise value keeps what it held. Returns found.
bool ReadClientSetting(const UTextRange<UTF8>& name, CopiedUString<UTF8>& value, bool& found);
