// The wall clock and the monotonic clock.
#pragma once

#include <cstdint>

#include "base/time/time_point.h"

// The current time in UTC, in whole seconds (the microseconds are 0).
TimePoint CurrentTime();

// Microseconds of the performance counter: only differences between two
// readings mean anything; the readings never decrease.
std::int64_t CurrentMonotonicTime();

// How counter ticks become microseconds: microseconds = ticks * factor /
// frequency. Both are reduced together by powers of ten, so that ticks times
// factor stays within 64 bits for long.
struct MonotonicClockCalibration {
  std::int64_t frequency;
  std::int32_t factor;
};

// Reduces a counter frequency (ticks per second) and the factor 1,000,000
// together by ten while the factor is above 1 and the frequency above 10,000:
// 10 MHz gives 10,000 and 1,000; 3,579,545 Hz gives 3,579 and 1,000.
MonotonicClockCalibration CalibrateMonotonicClock(std::int64_t counterFrequency) noexcept;

// The microseconds of a counter reading under a calibration: ticks / frequency
// for factor 1, else ticks * factor / frequency, truncated toward zero.
std::int64_t CounterMicroseconds(std::int64_t ticks, const MonotonicClockCalibration& calibration) noexcept;
