#include "base/time/date_time.h"

#include <limits>

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;

// The day number of 1970-01-01.
std::uint32_t EpochDayNumber() {
  static const std::uint32_t epoch = Date{1, 1, 1970}.DayNumber();
  return epoch;
}

// Day arithmetic is modulo 2^32, as day numbers are: adding the low 32 bits
// of a count of days is adding the count.
void AddDaysWrapping(Date& date, std::int64_t days) {
  date.AddDays(static_cast<std::int32_t>(static_cast<std::uint32_t>(days)));
}

}  // namespace

DateTime::DateTime() noexcept : date{1, 1, 1970}, time{0, 0, 0}, zone{0, 0} {}

DateTime::DateTime(TimePoint instant, const TimeZone& zone) : DateTime() {
  // One step to the local time: the instant's UTC date may lie before day 0
  // (or past the last day number) where its local date does not.
  AddSeconds(instant / kMicrosecondsPerSecond + zone.offsetSeconds);
  this->zone = zone;
}

void DateTime::AddSeconds(std::int64_t s) {
  // s = days * 86,400 + rest with rest in [0, 86,400) (floor division, so a
  // negative s steps whole days back and the rest forward). The time of day
  // plus the rest carries its whole days (all of them: a time of day past
  // its day, hour 24 or more, carries more than one), and the date moves
  // once by the sum, so no day number in between is ever formed: a step
  // back from day 0 would wrap to a date whose day number is not the one it
  // came from.
  std::int64_t days = s / kSecondsPerDay;
  std::int64_t rest = s % kSecondsPerDay;
  if (rest < 0) {
    --days;
    rest += kSecondsPerDay;
  }
  const std::int64_t total = std::int64_t{time.Seconds()} + rest;
  const std::int64_t carried = total / kSecondsPerDay;
  // A step of whole days (none included) moves the date even by 0, as a
  // step that crosses midnight does: AddDays rewrites the date from its day
  // number.
  if (rest == 0 || days != 0 || carried != 0) AddDaysWrapping(date, days + carried);
  time = TimeOfDay{0, 0, 0};
  time.AddSeconds(static_cast<std::uint32_t>(total % kSecondsPerDay));
}

bool DateTime::IsEarlierThan(const DateTime& other) const {
  DateTime moved = other;
  moved.AddSeconds(std::int64_t{zone.offsetSeconds} - other.zone.offsetSeconds);
  if (date.Equals(moved.date)) return time.IsEarlierThan(moved.time);
  return date.IsEarlierThan(moved.date);
}

TimePoint ToTimePoint(const DateTime& dateTime) {
  constexpr std::int64_t kMicrosecondsPerDay = kSecondsPerDay * kMicrosecondsPerSecond;
  constexpr TimePoint kLatest = std::numeric_limits<TimePoint>::max();
  constexpr TimePoint kEarliest = std::numeric_limits<TimePoint>::min();
  const std::int64_t days = std::int64_t{dateTime.date.DayNumber()} - EpochDayNumber();
  const std::int64_t timeOfDay = std::int64_t{dateTime.time.Seconds()} * kMicrosecondsPerSecond;
  TimePoint result;
  if (__builtin_mul_overflow(days, kMicrosecondsPerDay, &result)) return days < 0 ? kEarliest : kLatest;
  if (__builtin_add_overflow(result, timeOfDay, &result)) return kLatest;
  if (__builtin_sub_overflow(result, dateTime.zone.offsetMicroseconds, &result)) {
    return dateTime.zone.offsetMicroseconds < 0 ? kLatest : kEarliest;
  }
  return result;
}
