// The computer's time zone, as Win32 describes it: the bias from local time
// to UTC and the yearly rules of daylight saving time.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// UTC = local time + bias, all biases in minutes. A zone with daylight saving
// time has both dates set (wMonth not 0), in the rule form of SYSTEMTIME:
// DaylightDate is the standard local time at which daylight time begins,
// StandardDate the daylight local time at which it ends.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// Fills the information from the C library's zone data for the TZ variable
// as it is now (re-read at every call) and returns which part of the zone's
// year is in effect now: TIME_ZONE_ID_STANDARD or TIME_ZONE_ID_DAYLIGHT for a
// zone with daylight saving time this year, TIME_ZONE_ID_UNKNOWN for one
// without (both dates then have wMonth 0, and Bias alone is the offset).
// Bias + StandardBias is the standard offset, Bias + DaylightBias the daylight
// one. A failure returns TIME_ZONE_ID_INVALID with the last error set.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* information) noexcept;

}  // namespace win32
