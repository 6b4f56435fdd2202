#include "base/system/console_code_pages.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>

#include "win32/console.h"
#include "win32/event.h"

// The guard is process-wide and installed once, so every case runs in a
// fresh process of its own.

namespace {

void ReportPages(const char* when) {
  std::fprintf(stderr, "%s %u %u\n", when, win32::GetConsoleCP(), win32::GetConsoleOutputCP());
}

void ReportPagesAtExit() { ReportPages("at exit"); }

long ThreadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return std::distance(begin(tasks), end(tasks));
}

// Runs after the guard's handler, which is added later and so runs first.
win32::BOOL ReportPagesOnControl(win32::DWORD) {
  ReportPages("after control");
  return win32::FALSE;
}

// Waits for the signal to end the process.
[[noreturn]] void WaitForTheEnd() {
  const win32::HANDLE never = win32::CreateEventW(nullptr, win32::TRUE, win32::FALSE, nullptr);
  for (;;) win32::WaitForSingleObject(never, win32::INFINITE);
}

}  // namespace

TEST(ConsoleCodePagesDeathTest, SavesSetsAndRestoresAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    win32::UINT input;
    win32::UINT output;
    const char* expected;
  } cases[] = {
      {437, 850, "^installed 437 850 65001 65001\nat exit 437 850\n$"},
      // Already in the ANSI code page: saved and set all the same.
      {65001, 65001, "^installed 65001 65001 65001 65001\nat exit 65001 65001\n$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          win32::SetConsoleCP(c.input);
          win32::SetConsoleOutputCP(c.output);
          // Registered before the guard's own restore, so it runs after it.
          std::atexit(ReportPagesAtExit);
          const ConsoleCodePages& pages = ConsoleCodePages::Instance();
          std::fprintf(stderr, "installed %u %u %u %u\n", pages.Input(), pages.Output(),
                       win32::GetConsoleCP(), win32::GetConsoleOutputCP());
          if (&ConsoleCodePages::Instance() != &pages) std::abort();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), c.expected);
  }
}

TEST(ConsoleCodePagesDeathTest, ControlEventRestoresAndLetsTheNextHandlerRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        win32::SetConsoleCP(437);
        win32::SetConsoleOutputCP(1252);
        win32::SetConsoleCtrlHandler(ReportPagesOnControl, win32::TRUE);
        ConsoleCodePages::Instance();
        ReportPages("installed");
        std::raise(SIGINT);
        WaitForTheEnd();
      },
      ::testing::KilledBySignal(SIGINT),
      "^installed 65001 65001\nafter control 437 1252\n$");
}

TEST(ConsoleCodePagesDeathTest, HandlerAnswersFalseAndGivesNoWarningWithoutAConsole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        win32::SetConsoleCP(437);
        ConsoleCodePages::Instance();
        const win32::BOOL answer = ConsoleCodePages::OnConsoleControl(win32::CTRL_BREAK_EVENT);
        ReportPages(answer == win32::FALSE ? "declined" : "accepted");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      // Nothing else on standard error: no font warning, and _Exit skips the
      // restore at exit.
      "^declined 437 65001\n$");
}

// A control handler costs a thread to run it. With both pages the ANSI one
// already there is nothing to put back, so none is added.
TEST(ConsoleCodePagesDeathTest, AddsAHandlerOnlyWhenAPageChanges) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    win32::UINT input;
    win32::UINT output;
    const char* expected;
  } cases[] = {
      {65001, 65001, "^threads 1 1\n$"},
      {437, 65001, "^threads 1 2\n$"},
      {65001, 1252, "^threads 1 2\n$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          win32::SetConsoleCP(c.input);
          win32::SetConsoleOutputCP(c.output);
          const long before = ThreadCount();
          ConsoleCodePages::Instance();
          std::fprintf(stderr, "threads %ld %ld\n", before, ThreadCount());
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), c.expected);
  }
}
