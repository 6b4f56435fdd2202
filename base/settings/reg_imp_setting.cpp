#include "base/settings/reg_imp_setting.h"

#include "base/registry/registry_value_access.h"
#include "base/time/date_text.h"
#include "base/time/local_time_zone.h"
#include "win32/error_codes.h"
#include "win32/registry_write_batch.h"

namespace {

constexpr char kValueName[] = "value";
constexpr char kDateName[] = "effective date";

// The instant that the date text written now reads back as: cut to the
// second toward 1970, as the text is, and held within the years it keeps.
// A new date is compared so with the stored one, which was read from such a
// text and is compared as read: a date equal to the stored one as the text
// keeps it is not superseded, whatever its fraction of a second. Held again,
// in a zone other than its writer's, a stored date near either end of the
// years would move.
TimePoint KeptDate(TimePoint date, const TimeZone& zone) {
  return ToTimePoint(KeptDateTime(date, zone));
}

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

bool RegImpSetting::IsSupersededBy(TimePoint date, const TimeZone& zone) {
  // Learned anew: what this object knew may have been replaced since.
  dateState_ = kUnknown;
  EffectiveDate();
  return dateState_ == kPresent && date_ > KeptDate(date, zone);
}

bool RegImpSetting::WriteEffectiveDate(TimePoint date, const TimeZone& zone) {
  const auto text = FormatDateTime(KeptDateTime(date, zone));
  return Windows::SetRegistryString(root_, keyPath_, UTextRange<UTF8>(kDateName),
                                    text.Text());
}

void RegImpSetting::ForgetStates() noexcept {
  date_ = kNoDate;
  keyState_ = kUnknown;
  deletedState_ = kUnknown;
  valueState_ = kUnknown;
  dateState_ = kUnknown;
}

bool RegImpSetting::SetValue(const UTextRange<UTF8>& value, TimePoint date, bool* superseded) {
  const TimeZone zone = LocalTimeZone();
  // The stored date is read, compared and replaced under the hive's lock,
  // taken before the read, so that no writer of another thread or process
  // comes between. A lock that cannot be taken fails the write below too.
  win32::RegistryWriteBatch batch;
  win32::HoldRegistryHive(root_);
  if (IsSupersededBy(date, zone)) {
    if (superseded != nullptr) *superseded = true;
    return false;
  }
  if (superseded != nullptr) *superseded = false;
  if (!Windows::SetRegistryString(root_, keyPath_, UTextRange<UTF8>(kValueName), value)) {
    return false;
  }
  const bool written = WriteEffectiveDate(date, zone);
  value_.Assign(value);
  valueState_ = kPresent;
  date_ = date;
  dateState_ = kPresent;
  deletedState_ = kAbsent;
  if (batch.Commit() != win32::ERROR_SUCCESS) {
    ForgetStates();  // the hive file was left as it was
    return false;
  }
  return written;
}

bool RegImpSetting::MarkDeleted(TimePoint date, bool* superseded) {
  const TimeZone zone = LocalTimeZone();
  // Under the hive's lock from the date's reading on, as in SetValue.
  win32::RegistryWriteBatch batch;
  win32::HoldRegistryHive(root_);
  if (IsSupersededBy(date, zone)) {
    if (superseded != nullptr) *superseded = true;
    return true;
  }
  if (superseded != nullptr) *superseded = false;
  if (!RemoveValue()) return false;
  const bool written = WriteEffectiveDate(date, zone);
  if (batch.Commit() != win32::ERROR_SUCCESS) {
    ForgetStates();  // the hive file was left as it was
    return false;
  }
  value_.Clear();
  valueState_ = kAbsent;
  if (written) {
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

bool RegImpSetting::SetEffectiveDate(TimePoint date) {
  return WriteEffectiveDate(date, LocalTimeZone());
}

bool RegImpSetting::SetValueOnly(const UTextRange<UTF8>& value) {
  return Windows::SetRegistryString(root_, keyPath_, UTextRange<UTF8>(kValueName), value);
}
