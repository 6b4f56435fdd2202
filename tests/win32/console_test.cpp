/*
 * Exercises the console calls against the running process: code pages, the font query and control
 * handlers driven by real signals from std::raise. Where the process is to live on, handlers
 * report through atomic counters and an event the test waits on. Where it is to end, a death
 * test's child writes to stderr and the parent checks both the text and the killing signal. The
 * tests that change state in the parent undo it before they finish.
 */
#include <atomic>
#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

#include "win32/console.h"
#include "win32/error_codes.h"
#include "win32/event.h"
#include "win32/last_error.h"

using namespace win32;

TEST(Console, CodePagesStartAtUtf8AndAreRemembered) {
  EXPECT_EQ(GetConsoleCP(), 65001u);
  EXPECT_EQ(GetConsoleOutputCP(), 65001u);
  EXPECT_TRUE(SetConsoleCP(437));
  EXPECT_TRUE(SetConsoleOutputCP(1252));
  EXPECT_EQ(GetConsoleCP(), 437u);
  EXPECT_EQ(GetConsoleOutputCP(), 1252u);
  // Cleared first, so the error read afterwards can only come from the refused call.
  SetLastError(0);
  EXPECT_FALSE(SetConsoleCP(0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetConsoleCP(), 437u);
  EXPECT_TRUE(SetConsoleCP(65001));
  EXPECT_TRUE(SetConsoleOutputCP(65001));

  CONSOLE_FONT_INFOEX font{};
  font.cbSize = sizeof font;
  // 84 = five 4-byte fields (20) plus a face name of 32 two-byte characters (64); a 4-byte
  // character type would give 148.
  EXPECT_EQ(sizeof font, 84u);
  SetLastError(0);
  EXPECT_FALSE(GetCurrentConsoleFontEx(nullptr, FALSE, &font));
  EXPECT_NE(GetLastError(), 0u);
}

namespace {

std::atomic<int> declined{0};
std::atomic<int> accepted{0};
HANDLE acceptedEvent = nullptr;

BOOL Decline(DWORD) {
  ++declined;
  return FALSE;
}

// Counts before it signals, so a test woken by the event already sees the new count. Other control
// types signal without counting.
BOOL Accept(DWORD type) {
  if (type == CTRL_C_EVENT) ++accepted;
  SetEvent(acceptedEvent);
  return TRUE;
}

BOOL ReportAndAccept(DWORD type) {
  std::fprintf(stderr, "handler saw %u\n", static_cast<unsigned>(type));
  return TRUE;
}

}  // namespace

TEST(ConsoleCtrlHandler, LastAddedRunsFirstAndTrueStopsTheChain) {
  // Auto-reset: each successful wait uses up the signal, so every later wait needs another run of
  // Accept.
  acceptedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(SetConsoleCtrlHandler(Decline, TRUE));
  ASSERT_TRUE(SetConsoleCtrlHandler(Accept, TRUE));
  std::raise(SIGINT);
  ASSERT_EQ(WaitForSingleObject(acceptedEvent, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(accepted.load(), 1);
  EXPECT_EQ(declined.load(), 0);

  // Ignored Ctrl+C reaches no handler; the next one does.
  ASSERT_TRUE(SetConsoleCtrlHandler(nullptr, TRUE));
  std::raise(SIGINT);
  ASSERT_TRUE(SetConsoleCtrlHandler(nullptr, FALSE));
  std::raise(SIGINT);
  ASSERT_EQ(WaitForSingleObject(acceptedEvent, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(accepted.load(), 2);

  // Ctrl+\ (CTRL_BREAK_EVENT) is taken as Ctrl+C is: the process lives on.
  std::raise(SIGQUIT);
  // Accept leaves its count alone for this type, so the wait itself is the proof that it ran.
  ASSERT_EQ(WaitForSingleObject(acceptedEvent, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(declined.load(), 0);

  EXPECT_TRUE(SetConsoleCtrlHandler(Accept, FALSE));
  SetLastError(0);
  EXPECT_FALSE(SetConsoleCtrlHandler(Accept, FALSE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(SetConsoleCtrlHandler(Decline, FALSE));
  CloseHandle(acceptedEvent);
}

TEST(ConsoleCtrlHandlerDeathTest, UnhandledCtrlCEndsTheProcessAsTheSignalDoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The loop never ends by itself, so the child can only finish through the signal.
  EXPECT_EXIT(
      {
        SetConsoleCtrlHandler(Decline, TRUE);
        std::raise(SIGINT);
        for (;;) WaitForSingleObject(CreateEventW(nullptr, TRUE, FALSE, nullptr), INFINITE);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

BOOL ReportAndDecline(DWORD type) {
  std::fprintf(stderr, "declined %u\n", static_cast<unsigned>(type));
  return FALSE;
}

void ReportExitHook() { std::fprintf(stderr, "exit hook ran\n"); }

TEST(ConsoleCtrlHandlerDeathTest, UnhandledCtrlCAndCtrlBreakRunTheExitHooksThenEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The text expected on stderr also fixes the order: the handler declines first, with type 0 for
  // SIGINT or 1 for SIGQUIT, and the hook runs after it.
  const struct {
    int signal;
    const char* report;
  } rows[] = {
      {SIGINT, "declined 0\nexit hook ran\n"},
      {SIGQUIT, "declined 1\nexit hook ran\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EXIT(
        {
          AddControlExitHook(ReportExitHook);
          SetConsoleCtrlHandler(ReportAndDecline, TRUE);
          std::raise(row.signal);
          for (;;) WaitForSingleObject(CreateEventW(nullptr, TRUE, FALSE, nullptr), INFINITE);
        },
        ::testing::KilledBySignal(row.signal), row.report)
        << row.signal;
  }
}

// Here the handler returns TRUE, which keeps the process alive after SIGINT, yet SIGTERM must
// still end it.
TEST(ConsoleCtrlHandlerDeathTest, TerminationEndsTheProcessAfterTheHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetConsoleCtrlHandler(ReportAndAccept, TRUE);
        std::raise(SIGTERM);
        for (;;) WaitForSingleObject(CreateEventW(nullptr, TRUE, FALSE, nullptr), INFINITE);
      },
      ::testing::KilledBySignal(SIGTERM), "handler saw 6");
}
