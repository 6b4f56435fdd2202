/*
 * Tests events, waits and thread joins against real handles and threads. Timeouts are given in
 * microseconds to Event::Wait but in milliseconds to WaitForObject, and the conversion between
 * them has its own table. Failures are compared by the code of the thrown error, and the last test
 * looks at the process-wide event map.
 */
#include "base/threads/event.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "base/threads/guarded_event_map.h"
#include "base/threads/wait.h"
#include "win32/error_codes.h"
#include "win32/kernel_object.h"
#include "win32/thread.h"
#include "win32/waitable_object.h"

namespace {

constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// Runs the call and returns the code of the Windows::Error it throws (0 when
// it throws none).
template <class Call>
win32::DWORD ErrorCodeOf(Call call) {
  // Only Windows::Error is turned into a code; another exception type leaves the helper and fails
  // the test.
  try {
    call();
  } catch (const Windows::Error& error) {
    return error.Code();
  }
  return 0;
}

}  // namespace

TEST(ToWaitMilliseconds, RoundsTowardZeroAndStaysBelowInfinite) {
  // Division by 1000 drops the fraction, so 1500 gives 1, and negative times become 0.
  // 4'294'967'295'000 / 1000 is 0xFFFFFFFF, the value of INFINITE, so a finite wait is held one
  // lower, at 0xFFFFFFFE.
  const struct {
    std::int64_t microseconds;
    win32::DWORD milliseconds;
  } rows[] = {
      {kForever, 0xFFFFFFFF},  // the only way to wait without limit
      {kForever - 1, 0xFFFFFFFE},
      {0, 0},
      {-1, 0},
      {-5000, 0},
      {std::numeric_limits<std::int64_t>::min(), 0},
      {999, 0},
      {1500, 1},
      {4'294'967'295'000, 0xFFFFFFFE},  // would be INFINITE
      {4'294'967'294'999, 0xFFFFFFFE},
      {4'294'967'293'999, 4'294'967'293},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Windows::ToWaitMilliseconds(row.microseconds), row.milliseconds) << row.microseconds;
  }
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  Windows::Event event;
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));  // a wait does not reset it
  event.Set();                 // signalling again changes nothing
  EXPECT_TRUE(event.Wait(kForever));
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

TEST(Event, WaitTimesOutWhenNotSignalled) {
  Windows::Event event;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(event.Wait(30'000));
  // The wait is 30 ms; the bound of 25 leaves room for timer granularity.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST(Event, OneSetReleasesEveryWaiterOnOtherThreads) {
  Windows::Event event;
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i != 4; ++i) {
    waiters.emplace_back([&] {
      if (event.Wait(kForever)) ++released;
    });
  }
  // Holds however far the threads have got, since nothing has signalled yet. A thread that reaches
  // its wait only after Set passes too, because the event stays signalled.
  EXPECT_EQ(released, 0);
  event.Set();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(released, 4);
}

TEST(Event, FailuresRaiseWindowsErrorWithTheCode) {
  Windows::Event event;
  // Taken before Close, which leaves the event with a null handle. The checks below thus cover
  // both a stale handle value and, through the event itself, a null one.
  const win32::HANDLE closed = event.Handle();
  event.Close();
  event.Close();  // closing twice closes once
  EXPECT_EQ(event.Handle(), nullptr);
  EXPECT_EQ(ErrorCodeOf([&] { Windows::SetEventChecked(closed); }), win32::ERROR_INVALID_HANDLE);
  EXPECT_EQ(ErrorCodeOf([&] { Windows::WaitForObject(closed, 0); }), win32::ERROR_INVALID_HANDLE);
  EXPECT_EQ(ErrorCodeOf([&] { event.Set(); }), win32::ERROR_INVALID_HANDLE);
  EXPECT_EQ(ErrorCodeOf([&] { event.Wait(0); }), win32::ERROR_INVALID_HANDLE);
}

TEST(WaitForObject, ReportsTimeoutAndSignal) {
  Windows::Event event;
  EXPECT_EQ(Windows::WaitForObject(event.Handle(), 0), win32::WAIT_TIMEOUT);
  event.Set();
  EXPECT_EQ(Windows::WaitForObject(event.Handle(), win32::INFINITE), win32::WAIT_OBJECT_0);
}

TEST(JoinThread, WaitsForTheThreadThenClosesItsHandle) {
  Windows::JoinThread(nullptr);  // does nothing

  struct Work {
    Windows::Event go;
    int result = 0;
  } work;
  // A lambda without captures converts to the plain function pointer CreateThread takes, so its
  // state travels through the parameter. That state is on this stack frame, so the thread must be
  // joined before the test returns.
  win32::HANDLE thread = win32::CreateThread(
      nullptr, 0,
      [](void* parameter) -> win32::DWORD {
        auto* w = static_cast<Work*>(parameter);
        w->go.Wait(kForever);
        w->result = 42;
        return 0;
      },
      &work, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Cannot race: the thread is unable to finish before go is set, whether or not it has started
  // running.
  EXPECT_EQ(Windows::WaitForObject(thread, 0), win32::WAIT_TIMEOUT);  // still waiting
  work.go.Set();
  Windows::JoinThread(thread);
  EXPECT_EQ(work.result, 42);  // the thread's writes are visible after the join
  // The handle is closed: joining it again is a failure, not a hang.
  EXPECT_EQ(ErrorCodeOf([&] { Windows::JoinThread(thread); }), win32::ERROR_INVALID_HANDLE);
}

TEST(GuardedEventMap, StartsEmptyWithItsEventNotSignalled) {
  GuardedEventMap& map = GuardedEventMap::Instance();
  EXPECT_EQ(&map, &GuardedEventMap::Instance());
  // Held while the shared map is read. The wait below has a zero timeout, so it does not block
  // with the lock taken.
  CriticalSectionLock lock = map.lock.Lock();
  EXPECT_TRUE(map.entries.empty());
  EXPECT_FALSE(map.event.Wait(0));
}
