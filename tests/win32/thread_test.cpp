/*
 * Exercises threads through their Win32 handles: start, wait, exit code, closing, refused
 * arguments and naming. The tests share a thread procedure that blocks on a manual-reset event, so
 * a test can look at the thread while it is certainly alive and then release it. Thread names are
 * read back from /proc, which shows what the system itself holds.
 */
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/event.h"
#include "win32/hresult.h"
#include "win32/kernel_object.h"
#include "win32/last_error.h"
#include "win32/thread.h"
#include "win32/thread_name.h"
#include "win32/waitable_object.h"

using namespace win32;

namespace {

// Passed by pointer to the thread, so it must outlive the thread's last use of it; the destructor
// closes the event, so waiters must be released first.
struct Work {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD idInside = 0;
  const char16_t* name = nullptr;
  ~Work() { CloseHandle(go); }
};

// The id and the name are set before the wait. The test reads idInside only after joining, so the
// two threads do not race on it.
DWORD WaitThenReturn42(void* parameter) {
  auto* work = static_cast<Work*>(parameter);
  work->idInside = GetCurrentThreadId();
  if (work->name != nullptr) SetThreadDescription(GetCurrentThread(), work->name);
  WaitForSingleObject(work->go, INFINITE);
  return 42;
}

std::string NameOfThread(DWORD id) {
  std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

TEST(Thread, JoinAndExitCode) {
  Work work;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn42, &work, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(thread), id);
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));  // a pseudo handle: nothing to close

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // Nothing has set the event yet, so the thread cannot finish and the 20 ms must run out.
  EXPECT_EQ(WaitForSingleObject(thread, 20), WAIT_TIMEOUT);

  SetEvent(work.go);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(work.idInside, id);
  EXPECT_TRUE(CloseHandle(thread));
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, ClosingTheHandleLeavesTheThreadRunning) {
  Work work;
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  struct Both {
    Work* work;
    HANDLE done;
  } both{&work, done};
  HANDLE thread = CreateThread(
      nullptr, 64 * 1024,
      [](void* p) -> DWORD {
        auto* b = static_cast<Both*>(p);
        WaitForSingleObject(b->work->go, INFINITE);
        SetEvent(b->done);
        return 0;
      },
      &both, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(thread, nullptr);
  // Closed while the thread is still blocked, so the done event is the only sign left that it ran
  // on.
  EXPECT_TRUE(CloseHandle(thread));
  SetEvent(work.go);
  // A bounded wait, so a thread that died with its handle fails the test instead of hanging it.
  EXPECT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
  CloseHandle(done);
}

TEST(Thread, RefusedArguments) {
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, WaitThenReturn42, nullptr, CREATE_SUSPENDED, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD code = 0;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(event, &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetThreadDescription(event, u"x"), E_HANDLE);
  CloseHandle(event);
}

// The limit counts UTF-8 bytes. Fourteen letters leave one byte, too few for the two of é, so it
// is dropped whole; thirteen letters leave two, and é fits exactly.
TEST(ThreadName, IsTheSystemsNameCutTo15BytesAtACharacterBoundary) {
  struct Case {
    const char16_t* name;
    std::string shown;
  } cases[] = {
      {u"Logging", "Logging"},
      {u"ThisIsAVeryLongThreadName", "ThisIsAVeryLong"},
      {u"abcdefghijklmn\u00e9x", "abcdefghijklmn"},  // é would straddle byte 15
      {u"abcdefghijklm\u00e9x", "abcdefghijklm\xC3\xA9"},
  };
  for (const Case& c : cases) {
    Work work;
    work.name = c.name;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn42, &work, 0, &id);
    ASSERT_NE(thread, nullptr);
    // The thread names itself first thing; wait until the name shows.
    std::string shown;
    // The thread is blocked on its event, so each wait merely sleeps 2 ms; 500 rounds give the
    // name about a second to appear.
    for (int i = 0; i < 500 && shown != c.shown; ++i) {
      WaitForSingleObject(thread, 2);
      shown = NameOfThread(id);
    }
    EXPECT_EQ(shown, c.shown);
    SetEvent(work.go);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }

  // Another thread named through its handle, and the narrow form.
  Work work;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, WaitThenReturn42, &work, 0, &id);
  EXPECT_EQ(SetThreadDescription(thread, u"worker"), S_OK);
  EXPECT_EQ(NameOfThread(id), "worker");
  SetEvent(work.go);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  // Runs on a thread of its own, so the thread running the tests keeps its name.
  std::thread([] {
    EXPECT_TRUE(SetCurrentThreadNativeName("narrow name that is long"));
    EXPECT_EQ(NameOfThread(GetCurrentThreadId()), "narrow name tha");
  }).join();
}
