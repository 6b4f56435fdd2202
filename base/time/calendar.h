// Calendar dates and times of day on the proleptic Gregorian calendar, with
// the month tables they are computed from.
//
// A day number counts days since 0000-01-01 (day 0) in unsigned 32-bit
// arithmetic: 0001-01-01 is day 366, 1970-01-01 day 719,528. Years run from 0
// upwards (year 0 is a leap year); the signed year field is read as unsigned.
// Weekdays count from Sunday (0) to Saturday (6). Nothing here validates its
// input beyond the month: an invalid date or time is converted arithmetically.
#pragma once

#include <cstdint>

#include "base/strings/debuggable_exception.h"

// A month outside 1 to 12 was given to a month table.
class InvalidMonth : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidMonth")
};

// A weekday number above 6 was given to the weekday-name table.
class InvalidDay : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidDay")
};

// Divisible by 4, and not by 100 unless by 400.
bool IsLeapYear(std::uint32_t year) noexcept;

// The days in the month: 29 for February in a leap year, else the table's
// value. Throws InvalidMonth for a month outside 1 to 12.
std::uint8_t MonthLength(std::int32_t month, bool leap);

// The days of the year before the month starts, one more after February in a
// leap year. Throws InvalidMonth for a month outside 1 to 12.
std::uint16_t DaysBeforeMonth(std::int32_t month, bool leap);

// The month (1 to 12) of a 0-based day of the year; days past the year's end
// fall in December.
std::int32_t MonthOfDayOfYear(std::uint16_t dayOfYear, bool leap) noexcept;

struct Date {
  std::uint8_t day;
  std::int32_t month;
  std::int32_t year;

  // Days since 0000-01-01. Throws InvalidMonth.
  std::uint32_t DayNumber() const;
  // Sets the date of a day number: the exact inverse of DayNumber for every
  // valid date.
  void FromDayNumber(std::uint32_t dayNumber) noexcept;
  // Moves the date by n days (day numbers wrap in 32 bits). Throws InvalidMonth.
  void AddDays(std::int32_t n);
  // 0 (Sunday) to 6 (Saturday). Throws InvalidMonth.
  std::uint32_t Weekday() const;
  // Month 1 to 12 and day 1 to the month's length; never throws.
  bool IsValid() const noexcept;
  bool Equals(const Date& other) const noexcept;
  // Years (as unsigned), then months, then days.
  bool IsEarlierThan(const Date& other) const noexcept;
};

struct TimeOfDay {
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;

  // Move the time by n seconds within one day: whole days are dropped and
  // nothing is carried.
  void AddSeconds(std::uint32_t n) noexcept;
  void SubtractSeconds(std::uint32_t n) noexcept;
  // Hour below 24, minute and second below 60 (no leap seconds).
  bool IsValid() const noexcept;
  // Hours, then minutes, then seconds.
  bool IsEarlierThan(const TimeOfDay& other) const noexcept;
  // (hour * 60 + minute) * 60 + second.
  std::uint32_t Seconds() const noexcept;
};
