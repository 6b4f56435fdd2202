#include "base/settings/reg_imp_setting.h"

#include "base/registry/registry_value_access.h"
#include "base/time/date_text.h"
#include "base/time/local_time_zone.h"

namespace {

constexpr char kValueName[] = "value";
constexpr char kDateName[] = "effective date";

CopiedUString<UTF8> JoinKeyPath(const UTextRange<UTF8>& path, const UTextRange<UTF8>& name) {
  CopiedUString<UTF8> joined(path);
  joined.Append(UTextRange<UTF8>("\\"));
  joined.Append(name);
  return joined;
}

}  // namespace

RegImpSetting::RegImpSetting(win32::HKEY root, const UTextRange<UTF8>& subsectionPath,
                             const UTextRange<UTF8>& name)
    : root_(root), keyPath_(JoinKeyPath(subsectionPath, name)), name_(name), date_(kNoDate) {}

TimePoint RegImpSetting::EffectiveDate() {
  if (dateState_ == kUnknown) {
    if (ReadEffectiveDate()) {
      dateState_ = kPresent;
    } else {
      dateState_ = kAbsent;
      date_ = kNoDate;
    }
  }
  return date_;
}

UTextRange<UTF8> RegImpSetting::Value() {
  if (valueState_ == kUnknown) {
    if (ReadValue()) {
      valueState_ = kPresent;
    } else {
      valueState_ = kAbsent;
      value_.Clear();
    }
  }
  return value_;
}

bool RegImpSetting::Exists() {
  if (keyState_ == kUnknown) {
    keyState_ = kPresent;
    Load();
    if (valueState_ == kAbsent && dateState_ == kAbsent) keyState_ = kAbsent;
  }
  return keyState_ == kPresent;
}

bool RegImpSetting::IsDeleted() {
  if (deletedState_ == kUnknown) {
    Load();
    deletedState_ = (valueState_ == kAbsent && dateState_ == kPresent) ? kPresent : kAbsent;
  }
  return deletedState_ == kPresent;
}

bool RegImpSetting::IsSupersededBy(TimePoint date) {
  EffectiveDate();
  return dateState_ == kPresent && date_ > date;
}

bool RegImpSetting::WriteEffectiveDate(TimePoint date) {
  const auto text = FormatTimePoint(date, LocalTimeZone());
  return Windows::SetRegistryString(root_, keyPath_, UTextRange<UTF8>(kDateName),
                                    text.Text());
}

bool RegImpSetting::SetValue(const UTextRange<UTF8>& value, TimePoint date, bool* superseded) {
  if (IsSupersededBy(date)) {
    if (superseded != nullptr) *superseded = true;
    return false;
  }
  if (superseded != nullptr) *superseded = false;
  if (!Windows::SetRegistryString(root_, keyPath_, UTextRange<UTF8>(kValueName), value)) {
    return false;
  }
  const bool written = WriteEffectiveDate(date);
  value_.Assign(value);
  valueState_ = kPresent;
  date_ = date;
  dateState_ = kPresent;
  deletedState_ = kAbsent;
  return written;
}

bool RegImpSetting::MarkDeleted(TimePoint date, bool* superseded) {
  if (IsSupersededBy(date)) {
    if (superseded != nullptr) *superseded = true;
    return true;
  }
  if (superseded != nullptr) *superseded = false;
  if (!RemoveValue()) return false;
  value_.Clear();
  valueState_ = kAbsent;
  if (WriteEffectiveDate(date)) {
    date_ = date;
    dateState_ = kPresent;
    keyState_ = kPresent;
    deletedState_ = kPresent;
    return true;
  }
  // What the registry now holds is not known: learn it again on next use.
  date_ = kNoDate;
  keyState_ = kUnknown;
  deletedState_ = kUnknown;
  dateState_ = kUnknown;
  return false;
}

bool RegImpSetting::SetEffectiveDate(TimePoint date) { return WriteEffectiveDate(date); }

bool RegImpSetting::SetValueOnly(const UTextRange<UTF8>& value) {
  return Windows::SetRegistryString(root_, keyPath_, UTextRange<UTF8>(kValueName), value);
}
