// One setting of the setting store as it lives in the registry: a key
// holding a text "value" and an "effective date". The object loads both
// lazily and caches what it has learned; writes follow the effective-date
// rule (a write dated earlier than the stored date writes nothing).
//
// An effective date is stored as the date text of the local zone, which
// keeps whole seconds (cut toward 1970) of the years 0 to 9999: a date
// beyond them is stored as the nearest end of them, so that it reads back,
// and the rule compares dates as they are stored, so that a write at the
// stored date is never superseded. A dated write reads the stored date
// anew, under the hive's lock, and keeps that lock until it has written:
// two writers, of any threads or processes, cannot both pass the rule.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "base/time/date_time.h"
#include "base/time/time_point.h"
#include "win32/registry.h"

class RegImpSetting {
 public:
  // What a tri-state field knows.
  static constexpr std::uint32_t kUnknown = 0;
  static constexpr std::uint32_t kPresent = 1;  // deleted state: deleted
  static constexpr std::uint32_t kAbsent = 2;   // deleted state: not deleted
  // The date of a setting without a readable "effective date".
  static constexpr TimePoint kNoDate = INT64_MIN;

  // A placeholder: no root, empty path and name, every state unknown, date 0.
  RegImpSetting() noexcept = default;
  // The setting `name` below the subsection key path; every state unknown.
  RegImpSetting(win32::HKEY root, const UTextRange<UTF8>& subsectionPath,
                const UTextRange<UTF8>& name);
  RegImpSetting(const RegImpSetting& other) = default;
  RegImpSetting& operator=(const RegImpSetting& other) = default;
  virtual ~RegImpSetting() = default;

  // Copies every field.
  void Assign(const RegImpSetting& other) { *this = other; }

  // The effective date, read on first need; kNoDate when absent.
  TimePoint EffectiveDate();
  // The text, read on first need; empty when absent.
  UTextRange<UTF8> Value();
  // True when the key holds a "value" or an "effective date".
  bool Exists();
  // True when the key holds an "effective date" and no "value".
  bool IsDeleted();

  // Writes "value" and then "effective date" unless the stored date is later
  // than `date` (then superseded is set and the answer is false). The answer
  // is whether both writes succeeded.
  bool SetValue(const UTextRange<UTF8>& value, TimePoint date, bool* superseded);
  // Records a deletion: removes "value" and writes "effective date" unless
  // the stored date is later than `date` (then superseded is set and the
  // answer is true).
  bool MarkDeleted(TimePoint date, bool* superseded);
  // Writes "effective date" only; the cache is untouched.
  bool SetEffectiveDate(TimePoint date);
  // Writes "value" only; the cache is untouched.
  bool SetValueOnly(const UTextRange<UTF8>& value);

  virtual bool DeleteEffectiveDate() = 0;
  virtual bool DeleteKey() = 0;
  virtual bool ReadValue() = 0;
  virtual bool ReadEffectiveDate() = 0;
  virtual void Load() = 0;
  virtual bool RemoveValue() = 0;

  win32::HKEY Root() const noexcept { return root_; }
  UTextRange<UTF8> KeyPath() const noexcept { return keyPath_; }
  UTextRange<UTF8> Name() const noexcept { return name_; }
  std::uint32_t KeyState() const noexcept { return keyState_; }
  std::uint32_t DeletedState() const noexcept { return deletedState_; }
  std::uint32_t ValueState() const noexcept { return valueState_; }
  std::uint32_t DateState() const noexcept { return dateState_; }

 protected:
  win32::HKEY root_ = nullptr;
  CopiedUString<UTF8> keyPath_;
  CopiedUString<UTF8> name_;
  std::uint32_t keyState_ = kUnknown;
  std::uint32_t deletedState_ = kUnknown;
  std::uint32_t valueState_ = kUnknown;
  CopiedUString<UTF8> value_;
  std::uint32_t dateState_ = kUnknown;
  TimePoint date_ = 0;

 private:
  // Learns the stored date anew; true when it is later than date as the
  // date text written in the zone keeps it.
  bool IsSupersededBy(TimePoint date, const TimeZone& zone);
  // Writes the date as the date text in the zone keeps it.
  bool WriteEffectiveDate(TimePoint date, const TimeZone& zone);
  // Every state unknown, to be learned again.
  void ForgetStates() noexcept;
};
