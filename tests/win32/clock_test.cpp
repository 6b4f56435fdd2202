// The system clock and the performance counter against the C library's
// clocks.
#include "win32/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <time.h>

#include "win32/last_error.h"

using namespace win32;

namespace {

// The seconds of the precise real-time clock. std::time reads the coarse
// one, which may still show the second before while the precise clock the
// system time comes from has passed a boundary.
std::time_t RealTimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(Clock, SystemTimeIsUTCNow) {
  // Read until no second boundary falls between the two readings.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = RealTimeSeconds();
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME fileTime{};
    GetSystemTimeAsFileTime(&fileTime);
    if (RealTimeSeconds() != before) continue;
    std::tm expected{};
    gmtime_r(&before, &expected);
    EXPECT_EQ(now.wYear, expected.tm_year + 1900);
    EXPECT_EQ(now.wMonth, expected.tm_mon + 1);
    EXPECT_EQ(now.wDay, expected.tm_mday);
    EXPECT_EQ(now.wDayOfWeek, expected.tm_wday);
    EXPECT_EQ(now.wHour, expected.tm_hour);
    EXPECT_EQ(now.wMinute, expected.tm_min);
    EXPECT_EQ(now.wSecond, expected.tm_sec);
    EXPECT_LT(now.wMilliseconds, 1000);
    const std::uint64_t ticks = std::uint64_t{fileTime.dwHighDateTime} << 32 | fileTime.dwLowDateTime;
    EXPECT_EQ(static_cast<std::int64_t>(ticks / 10'000'000) - 11'644'473'600, before);
    return;
  }
  FAIL() << "the clock kept crossing second boundaries";
}

TEST(Clock, PerformanceCounterFollowsTheMonotonicClock) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  LARGE_INTEGER first{};
  LARGE_INTEGER second{};
  ASSERT_TRUE(QueryPerformanceCounter(&first));
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  timespec after{};
  clock_gettime(CLOCK_MONOTONIC, &after);
  EXPECT_LE(first.QuadPart, second.QuadPart);
  EXPECT_GE(first.QuadPart, before.tv_sec * 10'000'000 + before.tv_nsec / 100);
  EXPECT_LE(second.QuadPart, after.tv_sec * 10'000'000 + after.tv_nsec / 100);
  EXPECT_EQ(first.u.LowPart, static_cast<DWORD>(first.QuadPart));
}

TEST(Clock, NullPointersFail) {
  SetLastError(0);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_EQ(GetLastError(), 998u);
  SetLastError(0);
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
  EXPECT_EQ(GetLastError(), 998u);
}

}  // namespace
