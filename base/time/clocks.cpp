#include "base/time/clocks.h"

#include "base/time/date_time.h"
#include "win32/clock.h"

TimePoint CurrentTime() {
  win32::SYSTEMTIME now{};
  win32::GetSystemTime(&now);
  const DateTime utc(Date{static_cast<std::uint8_t>(now.wDay), now.wMonth, now.wYear},
                     TimeOfDay{static_cast<std::uint8_t>(now.wHour), static_cast<std::uint8_t>(now.wMinute),
                               static_cast<std::uint8_t>(now.wSecond)},
                     TimeZone{0, 0});
  return ToTimePoint(utc);
}

MonotonicClockCalibration CalibrateMonotonicClock(std::int64_t counterFrequency) noexcept {
  MonotonicClockCalibration calibration{counterFrequency, 1'000'000};
  while (calibration.factor > 1 && calibration.frequency > 10'000) {
    calibration.frequency /= 10;
    calibration.factor /= 10;
  }
  return calibration;
}

std::int64_t CounterMicroseconds(std::int64_t ticks, const MonotonicClockCalibration& calibration) noexcept {
  const std::int64_t frequency = calibration.frequency;
  // A frequency of 0 or less cannot measure anything; the Windows counter
  // never reports one.
  if (frequency <= 0) return 0;
  if (calibration.factor == 1) return ticks / frequency;
  // ticks * factor / frequency, taken apart so that the product cannot leave
  // the 64-bit range: whole seconds' worth of ticks and the remainder are
  // scaled separately, which truncates exactly as the single division does.
  const std::int64_t whole = ticks / frequency;
  const std::int64_t remainder = ticks % frequency;
  return whole * calibration.factor + remainder * calibration.factor / frequency;
}

std::int64_t CurrentMonotonicTime() {
  static const MonotonicClockCalibration calibration = [] {
    win32::LARGE_INTEGER frequency{};
    win32::QueryPerformanceFrequency(&frequency);
    return CalibrateMonotonicClock(frequency.QuadPart);
  }();
  win32::LARGE_INTEGER counter{};
  win32::QueryPerformanceCounter(&counter);
  return CounterMicroseconds(counter.QuadPart, calibration);
}
