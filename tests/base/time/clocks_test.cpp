// The wall clock against the standard library's system clock, and the
// monotonic clock's calibration and arithmetic.
#include "base/time/clocks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

// The two readings of the system clock bracket CurrentTime(), so its second must lie between them,
// ends included. A wall clock set back between the calls would break that order.
TEST(Clocks, CurrentTimeIsWholeSecondsOfTheSystemClock) {
  const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const TimePoint now = CurrentTime();
  const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  // A TimePoint counts microseconds, so a whole second leaves no remainder here.
  EXPECT_EQ(now % 1'000'000, 0);
  EXPECT_GE(now / 1'000'000, before);
  EXPECT_LE(now / 1'000'000, after);
}

// The rows fit a division by ten, frequency and factor alike, until the frequency is at most
// 10'000 or the factor is 1. For 10'001 that takes one step, giving 1'000 and 100'000.
TEST(Clocks, CalibrationReducesFrequencyAndFactorTogether) {
  struct Row {
    std::int64_t counterFrequency;
    std::int64_t frequency;
    std::int32_t factor;
  } rows[] = {
      {10'000'000, 10'000, 1'000},
      {3'579'545, 3'579, 1'000},  // the truncated frequency is the one used
      {1'000'000'000, 10'000, 10},
      {10'000, 10'000, 1'000'000},
      {10'001, 1'000, 100'000},
      {1'000'000'000'000'000, 1'000'000'000, 1},  // the factor reaches 1 first
      {1, 1, 1'000'000},
  };
  for (const Row& row : rows) {
    const MonotonicClockCalibration calibration = CalibrateMonotonicClock(row.counterFrequency);
    EXPECT_EQ(calibration.frequency, row.frequency) << row.counterFrequency;
    EXPECT_EQ(calibration.factor, row.factor) << row.counterFrequency;
  }
}

// The expected value is ticks * factor / frequency, truncated toward zero: 7'157 * 1'000 / 3'579
// is 1'999.7, so 1'999, and -123 gives -12 rather than -13.
TEST(Clocks, CounterTicksBecomeMicroseconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Row {
    std::int64_t ticks;
    MonotonicClockCalibration calibration;
    std::int64_t microseconds;
  } rows[] = {
      {10'000'000, {10'000, 1'000}, 1'000'000},
      {123, {10'000, 1'000}, 12},
      {7'158, {3'579, 1'000}, 2'000},
      {7'157, {3'579, 1'000}, 1'999},
      {2'500'000'000, {1'000'000'000, 1}, 2},
      // Beyond 29 years of a 10 MHz counter the product ticks * factor would
      // leave 64 bits; the result is still exact.
      {9'000'000'000'000'000'123, {10'000, 1'000}, 900'000'000'000'000'012},
      {kMax, {10'000, 1'000}, kMax / 10},
      {-123, {10'000, 1'000}, -12},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CounterMicroseconds(row.ticks, row.calibration), row.microseconds) << row.ticks;
  }
}

TEST(Clocks, MonotonicTimeNeverDecreasesAndCountsMicroseconds) {
  std::int64_t previous = CurrentMonotonicTime();
  for (int i = 0; i < 100'000; ++i) {
    const std::int64_t now = CurrentMonotonicTime();
    // Equal readings are allowed, since two calls can fall within one microsecond.
    ASSERT_GE(now, previous);
    previous = now;
  }
  const std::int64_t start = CurrentMonotonicTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::int64_t elapsed = CurrentMonotonicTime() - start;
  // The sleep lasts at least 20 ms but may overrun on a busy machine, hence the loose upper limit
  // of 60 seconds.
  EXPECT_GE(elapsed, 20'000);
  EXPECT_LT(elapsed, 60'000'000);
}

}  // namespace
