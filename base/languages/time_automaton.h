// The semantics of the date-time language: operations run by the parser's
// reductions, and the automaton that builds a DateTime with them.
#pragma once

#include <cstdint>

#include "base/languages/bounded_stack.h"
#include "base/time/date_time.h"

class TimeRPNSemantics {
 public:
  virtual ~TimeRPNSemantics() = default;
  // A new text starts; the base does nothing.
  virtual void Reset() {}
  virtual void Number(std::int32_t value) = 0;
  // A two-digit year: 00 to 99 are 1900 to 1999.
  virtual void AddCentury() = 0;
  // day month year
  virtual void Date() = 0;
  // weekday "," date
  virtual void DayOfWeek() = 0;
  // hour ":" minute ":" second
  virtual void HoursMinutesSeconds() = 0;
  // hour ":" minute
  virtual void HoursMinutes() = 0;
  // a zone name
  virtual void Zone() = 0;
  // "+" hhmm
  virtual void PositiveZone() = 0;
  // "-" hhmm
  virtual void NegativeZone() = 0;
  // a military zone letter
  virtual void MilitaryZone() = 0;
};

// Computes on a stack of up to six 32-bit values; the result's date and time
// are local time in the text's zone.
class TimeAutomaton : public TimeRPNSemantics {
 public:
  // Empty stack, result all zero (day 0, month 0, year 0, 00:00:00, offset
  // 0), no zone, no military zone, the weekday matching.
  TimeAutomaton() noexcept;

  // Empties the stack and the flags; date and time keep what they hold.
  void Reset() override;
  // StackFull when six values are held.
  void Number(std::int32_t value) override;
  void AddCentury() override;
  void Date() override;
  void DayOfWeek() override;
  void HoursMinutesSeconds() override;
  void HoursMinutes() override;
  void Zone() override;
  // The minutes are not checked: +0099 is 5,940 seconds.
  void PositiveZone() override;
  void NegativeZone() override;
  void MilitaryZone() override;

  const DateTime& Result() const noexcept { return result_; }
  bool ZoneGiven() const noexcept { return zoneGiven_; }
  bool MilitaryZoneGiven() const noexcept { return militaryZone_; }
  bool WeekdayMatches() const noexcept { return weekdayMatches_; }

 private:
  void SetZone(std::int64_t offsetSeconds);

  BoundedValueStack<std::int32_t, 6> values_;
  DateTime result_;
  bool zoneGiven_ = false;
  bool militaryZone_ = false;
  bool weekdayMatches_ = true;
};
