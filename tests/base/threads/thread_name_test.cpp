/*
 * Names short-lived threads and compares two records of the name: the text kept per thread, which
 * includes the thread id, and the name the kernel reports under /proc. Results are copied into
 * locals of the test and checked after the join.
 */
#include "base/threads/thread_name.h"

#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "win32/thread.h"

namespace {

std::string Text(const CopiedUString<UTF8>& text) { return std::string(text.begin(), text.end()); }

// The name the system shows for the thread.
std::string SystemName(win32::DWORD id) {
  // If the file cannot be opened, getline reads nothing and the result is empty.
  std::ifstream comm("/proc/self/task/" + std::to_string(id) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

TEST(ThreadName, RecordsTheNameWithTheThreadIdAndNamesTheThread) {
  std::string recorded, shown, expected, before;
  std::thread([&] {
    const win32::DWORD id = win32::GetCurrentThreadId();
    before = Text(ThreadNameText());
    SetCurrentThreadName("Logging");
    recorded = Text(ThreadNameText());
    // Must be read on the thread itself, as its /proc entry goes away when it ends.
    shown = SystemName(id);
    expected = "Logging (" + std::to_string(id) + ")";
  }).join();
  EXPECT_EQ(before, "");
  EXPECT_EQ(recorded, expected);
  EXPECT_EQ(shown, "Logging");
  EXPECT_EQ(Text(ThreadNameText()), "");  // per thread: this one has none
}

TEST(ThreadName, LongNamesAreRecordedWholeAndNeverFail) {
  std::string recorded, shown;
  std::thread([&] {
    const win32::DWORD id = win32::GetCurrentThreadId();
    SetCurrentThreadName("a name longer than the system keeps");
    recorded = Text(ThreadNameText());
    shown = SystemName(id);
    SetCurrentThreadName(nullptr);  // no name for the system; never throws
  }).join();
  // rfind from position 0 is a prefix test, leaving the varying id unchecked.
  EXPECT_EQ(recorded.rfind("a name longer than the system keeps (", 0), 0u);
  EXPECT_EQ(shown, "a name longer t");  // the first 15 bytes
}
