// The system clock and the performance counter.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// The current date and time in UTC, to the millisecond.
void GetSystemTime(SYSTEMTIME* time) noexcept;

// The current time in UTC as 100-nanosecond intervals since 1601-01-01.
void GetSystemTimeAsFileTime(FILETIME* time) noexcept;

// The performance counter: a monotonic count that ticks at the frequency
// QueryPerformanceFrequency gives (10 MHz here) and never goes back. Its zero
// is arbitrary; only differences mean anything. A null pointer fails with
// ERROR_NOACCESS.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) noexcept;

// The counter's ticks per second, fixed for the life of the process.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) noexcept;

}  // namespace win32
