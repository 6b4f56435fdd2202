/*
 * Checks events through what waits on them return. A manual-reset event satisfies one wait after
 * another until it is reset, while an auto-reset event is used up by the wait it satisfies. A wait
 * with timeout 0 serves as a probe of the state, so a second thread is needed only where a blocked
 * wait must be woken. The last test covers refused handles and the refusal to create a named
 * event.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/event.h"
#include "win32/kernel_object.h"
#include "win32/last_error.h"
#include "win32/waitable_object.h"

using namespace win32;

TEST(Event, ManualResetStaysSignalledUntilReset) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // The infinite wait returns because the wait before it left the event signalled; had that wait
  // used the signal up, the test would hang here.
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(event));

  HANDLE signalled = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(signalled, 0), WAIT_OBJECT_0);
  CloseHandle(signalled);
}

TEST(Event, AutoResetReleasesOneWait) {
  // Starts signalled, so the first wait takes that signal and the second finds none.
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  SetEvent(event);
  SetEvent(event);  // signalling twice still releases one wait
  EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(Event, TimedWaitRunsOutOrIsWokenByAnotherThread) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
  // Only a lower bound is checked, since a busy machine may wake the thread later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  DWORD seen[2] = {0, 0};
  std::thread waiters[2];
  for (int i = 0; i < 2; ++i) {
    waiters[i] = std::thread([&, i] { seen[i] = WaitForSingleObject(event, INFINITE); });
  }
  // Gives both threads time to block. A thread that comes late is released too, because the event
  // stays signalled.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SetEvent(event);
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(seen[0], WAIT_OBJECT_0);
  EXPECT_EQ(seen[1], WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST(Event, HandlesThatAreNotOpenEventsAreRefused) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  HANDLE bogus = reinterpret_cast<HANDLE>(std::uintptr_t{0x7FFC});
  for (HANDLE handle : {event, bogus, HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
    // Cleared before each call, so that a code left by the previous one cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(SetEvent(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(ResetEvent(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  SetLastError(0);
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Global\\name"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}
