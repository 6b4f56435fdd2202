#pragma once

#include "base/strings/utext_range.h"
#include "base/time/time_point.h"

// A store of named text settings grouped in subsections, each with an
// effective date. Iterator is the owning handle through which iterators over
// settings are handed out; it offers Get() and Reset(pointer), and the
// iterator it holds offers Clone().
template <class Iterator>
class SettingStore {
 public:
  virtual ~SettingStore() = default;

  virtual bool IterateSubsection(Iterator& out, const UTextRange<UTF8>& subsection) = 0;
  // out holds no iterator when the subsection or the name is empty.
  virtual bool FindSetting(Iterator& out, const UTextRange<UTF8>& subsection,
                           const UTextRange<UTF8>& name) = 0;
  virtual bool SetValue(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                        const UTextRange<UTF8>& value, TimePoint date, bool* superseded) = 0;
  virtual bool SetValueOnly(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                            const UTextRange<UTF8>& value) = 0;
  virtual bool SetEffectiveDate(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                                TimePoint date) = 0;
  virtual bool DeleteValue(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name,
                           TimePoint date, bool* superseded) = 0;
  virtual bool FlushStore() = 0;
  virtual bool FlushSubsection(const UTextRange<UTF8>& subsection) = 0;
  virtual bool FlushSetting(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name) = 0;
  virtual bool ClearAllEffectiveDates() = 0;
  virtual bool ClearEffectiveDates(const UTextRange<UTF8>& subsection) = 0;
  virtual bool DeleteSetting(const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name) = 0;
  virtual bool DeleteSettingsWithPrefix(const UTextRange<UTF8>& subsection,
                                        const UTextRange<UTF8>& prefix) = 0;
  virtual bool DeleteAllSettings() = 0;
  virtual bool DeleteSubsectionSettings(const UTextRange<UTF8>& subsection) = 0;

  // FindSetting into a temporary handle; out receives a copy of the iterator
  // found, if any, and the temporary is released.
  void FindSettingCopy(Iterator& out, const UTextRange<UTF8>& subsection,
                       const UTextRange<UTF8>& name) {
    Iterator found;
    FindSetting(found, subsection, name);
    if (found.Get() != nullptr) out.Reset(found.Get()->Clone());
  }
};
