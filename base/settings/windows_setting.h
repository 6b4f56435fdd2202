// A setting record whose reads, deletions and key opening go to the
// registry.
#pragma once

#include "base/registry/registry_key.h"
#include "base/settings/reg_imp_setting.h"

class WindowsSetting : public RegImpSetting {
 public:
  using RegImpSetting::RegImpSetting;
  WindowsSetting() noexcept = default;
  explicit WindowsSetting(const RegImpSetting& other) : RegImpSetting(other) {}

  // Removes "effective date"; false when the key does not open.
  bool DeleteEffectiveDate() override;
  // Deletes the setting's key from its parent; true also when it is gone
  // already, and the key state becomes absent.
  bool DeleteKey() override;
  // Reads "value" into the cache; throws WindowsCharacterSetResult for a
  // text that is not valid UTF-16.
  bool ReadValue() override;
  // Reads and parses "effective date"; any failure gives false.
  bool ReadEffectiveDate() override;
  // Learns the unknown value and date states with one opening of the key.
  void Load() override;
  // Removes "value", creating the key first when it is missing.
  bool RemoveValue() override;

  // Opens the setting's key; the key state says whether it opened.
  Windows::RegistryKey OpenKey(win32::REGSAM access);

 private:
  bool ReadValueFrom(win32::HKEY key);
  bool ReadEffectiveDateFrom(win32::HKEY key);
};
