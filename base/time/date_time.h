// DateTime: a local date and time of day in a zone with a fixed offset from
// UTC, and its conversions to and from TimePoint.
#pragma once

#include <cstdint>

#include "base/time/calendar.h"
#include "base/time/time_point.h"

// An offset from UTC: local time minus UTC, east of Greenwich positive. Both
// fields hold the same offset; conversions to a TimePoint use the
// microseconds, texts and comparisons the seconds.
struct TimeZone {
  std::int32_t offsetSeconds;
  std::int64_t offsetMicroseconds;

  // The zone of an offset in seconds, both fields set.
  static TimeZone FromSeconds(std::int32_t seconds) noexcept {
    return TimeZone{seconds, std::int64_t{seconds} * 1'000'000};
  }
};

// local = UTC + offset. Other code fills the fields directly and checks them
// with IsValid.
struct DateTime {
  Date date;
  TimeOfDay time;
  TimeZone zone;

  // 1970-01-01 00:00:00 in zone offset 0.
  DateTime() noexcept;
  DateTime(const Date& date, const TimeOfDay& time, const TimeZone& zone) noexcept
      : date(date), time(time), zone(zone) {}
  // The local date and time of the instant in the zone; the microseconds of
  // the instant are dropped (toward 1970 for instants before it).
  DateTime(TimePoint instant, const TimeZone& zone);

  // Moves date and time by s seconds, carrying whole days into the date.
  void AddSeconds(std::int64_t s);
  // Whether this instant lies before the other one, whatever their zones.
  bool IsEarlierThan(const DateTime& other) const;
  bool IsValid() const noexcept { return date.IsValid() && time.IsValid(); }
};

// The instant of a date and time: (day number - 719,528) days plus the time of
// day, minus the zone offset in microseconds. A result beyond the signed
// 64-bit range is held at the nearest end of it. Throws InvalidMonth.
TimePoint ToTimePoint(const DateTime& dateTime);
