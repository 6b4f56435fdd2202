// The computer's current offset from UTC.
#pragma once

#include <cstdint>

#include "base/time/date_time.h"
#include "win32/time_zone.h"

// What the system said about its time zone: the zone id that
// GetTimeZoneInformation returned and the information it filled.
struct TimeZoneInformationRecord {
  win32::DWORD zoneId;
  win32::TIME_ZONE_INFORMATION information;
};

// Asks the system for its time zone, under a process-wide lock, keeps the
// answer as the process-wide record and returns a copy. The answer is taken
// anew at every call. A failure throws Windows::Error and leaves the record as
// it was; a failure that leaves the last error 0 counts as an answer.
TimeZoneInformationRecord ReadTimeZoneInformation();

// The bias in minutes (UTC = local + bias) in effect for the record: Bias,
// plus DaylightBias when the zone id is daylight and the zone has a daylight
// date, plus StandardBias when it is standard and the zone has a standard
// date.
std::int32_t TimeZoneBias(const TimeZoneInformationRecord& record) noexcept;

// The zone of a bias in minutes: offset -bias * 60 seconds.
TimeZone TimeZoneOfBias(std::int32_t biasMinutes) noexcept;

// The computer's offset from UTC now.
TimeZone LocalTimeZone();
