/*
 * Checks the retry loop around file operations: how often a failing operation runs, how long the
 * pauses between runs are, and which result reaches the log and the caller. The fixture puts a
 * hook in place of the real sleep, so the tests finish at once and the pauses become a list to
 * compare. The operations are lambdas that count their own runs and throw according to that count.
 */
#include "base/files/file_retry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "tests/base/files/file_test_support.h"
#include "win32/sleep.h"

namespace {

// The calls a retried operation makes on its log, as text.
class RecordingLog : public FileRetryLog {
 public:
  void Recovered(const UTextRange<UTF8>& operation, const FileLocation& from,
                 const FileLocation& to, std::int32_t attempts) override {
    calls.push_back("Recovered " + Line(operation, from, to, attempts));
  }
  void GaveUp(const UTextRange<UTF8>& operation, const FileLocation& from, const FileLocation& to,
              std::int32_t attempts) override {
    calls.push_back("GaveUp " + Line(operation, from, to, attempts));
  }

  std::vector<std::string> calls;

 private:
  static std::string Line(const UTextRange<UTF8>& operation, const FileLocation& from,
                          const FileLocation& to, std::int32_t attempts) {
    return StringOf(operation) + " " + StringOf(from.TextRange()) + " " +
           StringOf(to.TextRange()) + " " + std::to_string(attempts);
  }
};

// Records the waits instead of waiting.
class RetryTest : public ::testing::Test {
 protected:
  // The hook captures this fixture, so TearDown has to put the previous one back; otherwise a
  // later sleep would push into a destroyed vector.
  void SetUp() override {
    previous_ = win32::SetSleepHook([this](win32::DWORD ms) { waits.push_back(ms); });
  }
  void TearDown() override { win32::SetSleepHook(previous_); }

  std::vector<win32::DWORD> waits;

 private:
  std::function<void(win32::DWORD)> previous_;
};

// Eight pauses in milliseconds, each twice the one before, fit between at most nine attempts.
const std::vector<win32::DWORD> kSchedule = {40, 80, 160, 320, 640, 1280, 2560, 5120};

}  // namespace

TEST_F(RetryTest, WaitsDoublingAndTellsTheLogOnlyAfterAFailure) {
  struct Case {
    int failures;  // how many attempts fail before one succeeds
    std::vector<std::string> calls;
    int thrownCode;  // the code of the exception that reaches the caller, 0 for none
  } cases[] = {
      {0, {}, 0},
      {2, {"Recovered Op a b 3"}, 0},
      {8, {"Recovered Op a b 9"}, 0},
      {9, {"GaveUp Op a b 9"}, 9},  // the ninth attempt's own exception
      {100, {"GaveUp Op a b 9"}, 9},
  };
  for (const Case& c : cases) {
    // The fixture's list is shared by all cases of the loop, unlike the log and the run counter.
    waits.clear();
    RecordingLog log;
    int runs = 0;
    const auto operation = [&](const FileLocation& from, const FileLocation& to) {
      ++runs;
      EXPECT_EQ(StringOf(from.TextRange()), "a");
      EXPECT_EQ(StringOf(to.TextRange()), "b");
      // The run number serves as the error code, so the code that arrives tells which attempt's
      // exception was passed on.
      if (runs <= c.failures) throw FileIOError(static_cast<win32::DWORD>(runs));
    };
    int thrownCode = 0;
    try {
      WindowsPlatform::RetryFileOperation(operation, UTextRange<UTF8>("Op"), At("a"), At("b"), log);
    } catch (const FileIOError& error) {
      thrownCode = static_cast<int>(error.Code());
    }
    const int attempts = c.failures < 9 ? c.failures + 1 : 9;
    EXPECT_EQ(runs, attempts) << c.failures;
    // No pause follows the last attempt: 2 failures make 3 attempts and the pauses 40 and 80, and
    // 0 failures make none.
    EXPECT_EQ(waits, std::vector<win32::DWORD>(kSchedule.begin(), kSchedule.begin() + attempts - 1))
        << c.failures;
    EXPECT_EQ(log.calls, c.calls) << c.failures;
    EXPECT_EQ(thrownCode, c.thrownCode) << c.failures;
  }
}

TEST_F(RetryTest, AnyExceptionIsRetriedButAnEmptyLocationEndsAtOnce) {
  RecordingLog log;
  int runs = 0;
  const auto operation = [&](const FileLocation&, const FileLocation&) {
    // Runs 1 and 2 fail with an exception that is no file error and are still retried; run 3 ends
    // the loop without a third pause or a log call.
    if (++runs < 3) throw std::runtime_error("busy");
    throw EmptyFileLocationError();
  };
  EXPECT_THROW(
      WindowsPlatform::RetryFileOperation(operation, UTextRange<UTF8>("Op"), At("a"), At("b"), log),
      EmptyFileLocationError);
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(waits, (std::vector<win32::DWORD>{40, 80}));
  EXPECT_TRUE(log.calls.empty());
}
