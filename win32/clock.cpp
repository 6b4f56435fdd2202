/*
 * Turns the system's clocks into Win32 time forms. The real-time clock feeds the two date
 * functions and the monotonic clock the performance counter, so setting the date does not make the
 * counter jump. File times and counter values share one unit of 100 ns, hence the single scale
 * constant.
 */
#include "win32/clock.h"

#include <time.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

constexpr LONGLONG kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr LONGLONG kFileTimeEpochOffset = 11'644'473'600;

timespec ReadClock(clockid_t clock) noexcept {
  timespec now{};
  // Neither clock can fail with a valid clock id and address.
  clock_gettime(clock, &now);
  return now;
}

}  // namespace

void GetSystemTime(SYSTEMTIME* time) noexcept {
  const timespec now = ReadClock(CLOCK_REALTIME);
  tm broken{};
  gmtime_r(&now.tv_sec, &broken);
  // tm counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
  time->wYear = static_cast<WORD>(broken.tm_year + 1900);
  time->wMonth = static_cast<WORD>(broken.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(broken.tm_wday);
  time->wDay = static_cast<WORD>(broken.tm_mday);
  time->wHour = static_cast<WORD>(broken.tm_hour);
  time->wMinute = static_cast<WORD>(broken.tm_min);
  // A leap second, which the C library may report as 60, is shown as 59.
  time->wSecond = static_cast<WORD>(broken.tm_sec > 59 ? 59 : broken.tm_sec);
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1'000'000);
}

void GetSystemTimeAsFileTime(FILETIME* time) noexcept {
  const timespec now = ReadClock(CLOCK_REALTIME);
  // The shift to 1601 is done in seconds, before scaling: 1970-01-01 gives 116,444,736,000,000,000
  // ticks.
  const auto ticks = static_cast<std::uint64_t>(
      (static_cast<LONGLONG>(now.tv_sec) + kFileTimeEpochOffset) * kTicksPerSecond + now.tv_nsec / 100);
  time->dwLowDateTime = static_cast<DWORD>(ticks);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) noexcept {
  if (count == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  const timespec now = ReadClock(CLOCK_MONOTONIC);
  // 2 s and 500 ns give 20,000,005.
  count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) noexcept {
  if (frequency == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  // Must stay the scale QueryPerformanceCounter multiplies by, or callers' elapsed times come out
  // wrong.
  frequency->QuadPart = kTicksPerSecond;
  return TRUE;
}

}  // namespace win32
