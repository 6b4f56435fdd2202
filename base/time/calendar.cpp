/*
 * Converts dates to and from a day count in which day 0 is 1 January of year 0, using Gregorian
 * leap years throughout. Date arithmetic and weekdays go through that count, while TimeOfDay works
 * in seconds and wraps at midnight. The conversions to a day number reject only a bad month, so
 * IsValid is the check for the day.
 */
#include "base/time/calendar.h"

namespace {

constexpr std::uint8_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::uint16_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr std::uint32_t kSecondsPerDay = 86'400;

void CheckMonth(std::int32_t month) {
  if (month < 1 || month > 12) throw InvalidMonth();
}

// The day number of 1 January of the year.
std::uint32_t YearStart(std::uint32_t year) noexcept {
  // Handled apart because year - 1 would wrap around.
  if (year == 0) return 0;
  const std::uint32_t before = year - 1;
  // The final 1 is the leap day of year 0. Year 2000 gives 730000 + 4 - 19 + 499 + 1 = 730485.
  return year * 365 + before / 400 - before / 100 + before / 4 + 1;
}

}  // namespace

bool IsLeapYear(std::uint32_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::uint8_t MonthLength(std::int32_t month, bool leap) {
  CheckMonth(month);
  if (month == 2 && leap) return 29;
  return kMonthLengths[month - 1];
}

std::uint16_t DaysBeforeMonth(std::int32_t month, bool leap) {
  CheckMonth(month);
  return static_cast<std::uint16_t>(kDaysBeforeMonth[month - 1] + (leap && month > 2 ? 1 : 0));
}

std::int32_t MonthOfDayOfYear(std::uint16_t dayOfYear, bool leap) noexcept {
  std::uint32_t day = dayOfYear;
  // Maps leap-year days onto the common-year table: 29 February is day 59, becomes 58 and stays in
  // February, while 1 March goes from 60 to 59.
  if (leap && day >= 59) --day;
  for (std::int32_t i = 2; i <= 12; ++i) {
    if (day < kDaysBeforeMonth[i - 1]) return i - 1;
  }
  return 12;
}

std::uint32_t Date::DayNumber() const {
  const auto y = static_cast<std::uint32_t>(year);
  // Day 0 of a month is the last day of the month before, also in January.
  return YearStart(y) + DaysBeforeMonth(month, IsLeapYear(y)) + std::uint32_t{day} - 1;
}

void Date::FromDayNumber(std::uint32_t n) noexcept {
  // Evens out leap days so that dividing by 365 yields the year. Year 0's extra day goes first,
  // then one day per 400 years is dropped, one per century added and one per four years dropped.
  // Each step relies on the one before. For n = 366, m is 365 and the date is 1 January of year 1.
  std::uint32_t m = n == 0 ? 0 : n - 1;
  m -= m / 146'097;
  m += m / 36'524;
  m -= m / 1'461;
  const std::uint32_t y = m / 365;
  const bool leap = IsLeapYear(y);
  const auto dayOfYear = static_cast<std::uint16_t>(n - YearStart(y));
  const std::int32_t monthOfYear = MonthOfDayOfYear(dayOfYear, leap);
  day = static_cast<std::uint8_t>(dayOfYear - DaysBeforeMonth(monthOfYear, leap) + 1);
  month = monthOfYear;
  year = static_cast<std::int32_t>(y);
}

// A negative n works through unsigned wraparound: adding -1 as 2^32 - 1 moves back one day.
void Date::AddDays(std::int32_t n) { FromDayNumber(DayNumber() + static_cast<std::uint32_t>(n)); }

// Sunday is 0 and Saturday 6: day 730485, 1 January 2000, gives 6.
std::uint32_t Date::Weekday() const { return (DayNumber() + 6) % 7; }

bool Date::IsValid() const noexcept {
  // Must come first, since MonthLength throws for a bad month and this method is noexcept.
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= MonthLength(month, IsLeapYear(static_cast<std::uint32_t>(year)));
}

bool Date::Equals(const Date& other) const noexcept {
  return day == other.day && month == other.month && year == other.year;
}

bool Date::IsEarlierThan(const Date& other) const noexcept {
  const auto y = static_cast<std::uint32_t>(year);
  const auto otherY = static_cast<std::uint32_t>(other.year);
  if (y != otherY) return y < otherY;
  if (month != other.month) return month < other.month;
  return day < other.day;
}

std::uint32_t TimeOfDay::Seconds() const noexcept {
  return (std::uint32_t{hour} * 60 + minute) * 60 + second;
}

namespace {

void SetSeconds(TimeOfDay& time, std::uint32_t t) noexcept {
  time.hour = static_cast<std::uint8_t>(t / 3600);
  time.minute = static_cast<std::uint8_t>(t / 60 % 60);
  time.second = static_cast<std::uint8_t>(t % 60);
}

}  // namespace

void TimeOfDay::AddSeconds(std::uint32_t n) noexcept {
  SetSeconds(*this, (Seconds() + n % kSecondsPerDay) % kSecondsPerDay);
}

void TimeOfDay::SubtractSeconds(std::uint32_t n) noexcept {
  // Adding a full day first keeps the unsigned difference from going below zero: 00:00:10 minus 20
  // seconds is 86390, or 23:59:50.
  SetSeconds(*this, (Seconds() + kSecondsPerDay - n % kSecondsPerDay) % kSecondsPerDay);
}

bool TimeOfDay::IsValid() const noexcept { return hour < 24 && minute < 60 && second < 60; }

bool TimeOfDay::IsEarlierThan(const TimeOfDay& other) const noexcept {
  if (hour != other.hour) return hour < other.hour;
  if (minute != other.minute) return minute < other.minute;
  return second < other.second;
}
