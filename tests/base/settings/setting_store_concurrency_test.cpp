// Writers of one setting in several threads and processes at once: the
// effective-date rule holds between them as it does between writes one after
// the other.
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/registry/registry_value_access.h"
#include "base/settings/windows_setting_store.h"
#include "base/time/date_text.h"
#include "base/time/local_time_zone.h"
#include "tests/win32/registry_test_support.h"
#include "win32/fault_injection.h"
#include "win32/registry.h"

using namespace win32;
using WindowsPlatform::WindowsSettingStore;

namespace {

constexpr TimePoint kSecond = 1'000'000;
constexpr TimePoint kEarly = 1'797'270'260'000'000;
constexpr TimePoint kDate = kEarly + 3'600 * kSecond;
constexpr TimePoint kLater = kDate + 3'600 * kSecond;

std::string Text(const UTextRange<UTF8>& range) { return std::string(range.begin(), range.end()); }

// What a dated write answered.
struct Outcome {
  bool result = false;
  bool superseded = false;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "{" << outcome.result << ", superseded " << outcome.superseded << "}";
}

using DatedWrite = std::function<Outcome()>;

// A write made ready in another thread or process before the test goes on:
// it waits until Release lets it go, and Wait collects its answer.
class PendingWrite {
 public:
  PendingWrite(bool inThread, DatedWrite write) : inThread_(inThread) {
    if (inThread_) {
      thread_ = std::thread([this, write, go = go_.get_future()]() mutable {
        go.wait();
        outcome_ = write();
      });
      return;
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(fds[1]);
      char byte;
      while (::read(fds[0], &byte, 1) < 0) {
      }
      const Outcome outcome = write();
      ::_exit((outcome.result ? 1 : 0) | (outcome.superseded ? 2 : 0));
    }
    ::close(fds[0]);
    release_ = fds[1];
  }
  ~PendingWrite() {
    Release();
    Wait();
  }
  PendingWrite(const PendingWrite&) = delete;
  PendingWrite& operator=(const PendingWrite&) = delete;

  bool Started() const { return inThread_ || child_ > 0; }

  void Release() {
    if (inThread_ && !released_) go_.set_value();
    if (release_ >= 0) ::close(release_);  // the child reads the end of the pipe
    release_ = -1;
    released_ = true;
  }

  // The write's answer; in a process, a write that did not end normally
  // answers false.
  Outcome Wait() {
    if (inThread_) {
      if (thread_.joinable()) thread_.join();
    } else if (child_ > 0) {
      int status = 0;
      const bool ended = ::waitpid(child_, &status, 0) == child_ && WIFEXITED(status);
      const int code = ended ? WEXITSTATUS(status) : 0;
      outcome_ = Outcome{(code & 1) != 0, (code & 2) != 0};
      child_ = -1;
    }
    return outcome_;
  }

  Outcome Run() {
    Release();
    return Wait();
  }

 private:
  bool inThread_;
  bool released_ = false;
  std::promise<void> go_;
  std::thread thread_;
  pid_t child_ = -1;
  int release_ = -1;
  Outcome outcome_;
};

class SettingStoreConcurrencyTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearFaults(); }

  DatedWrite Set(const std::string& name, const std::string& value, TimePoint date) {
    return [this, name, value, date] {
      Outcome outcome;
      outcome.result = store_.SetValue("Sub", name.c_str(), value.c_str(), date, &outcome.superseded);
      return outcome;
    };
  }
  DatedWrite Delete(const std::string& name, TimePoint date) {
    return [this, name, date] {
      Outcome outcome;
      outcome.result = store_.DeleteValue("Sub", name.c_str(), date, &outcome.superseded);
      return outcome;
    };
  }

  // The stored "value" and "effective date" of the setting; "-" for none.
  static std::pair<std::string, std::string> Stored(const std::string& name) {
    std::pair<std::string, std::string> stored{"-", "-"};
    const std::string path = "Store\\Sub\\" + name;
    CopiedUString<UTF8> text;
    if (Windows::GetRegistryString(HKEY_CURRENT_USER, path.c_str(), "value", text)) {
      stored.first = Text(text.Text());
    }
    if (Windows::GetRegistryString(HKEY_CURRENT_USER, path.c_str(), "effective date", text)) {
      stored.second = Text(text.Text());
    }
    return stored;
  }
  static std::string DateText(TimePoint date) {
    return Text(FormatTimePoint(date, LocalTimeZone()).Text());
  }

  PrivateRegistry registry_;
  WindowsSettingStore store_{HKEY_CURRENT_USER, "Store"};
};

// The first writer has made every check it makes before it waits for the
// hive's lock when the second, of another thread or process, writes in full:
// whichever of them comes first, the later date wins, and each is told what
// became of its write.
TEST_F(SettingStoreConcurrencyTest, TheLaterDateWinsAWriterThatCameBetween) {
  struct Case {
    const char* what;
    DatedWrite first;
    DatedWrite second;
    Outcome firstOutcome;
    Outcome secondOutcome;
    const char* value;  // stored afterwards; "-" for none
    TimePoint date;     // stored afterwards
  };
  const Case cases[] = {
      {"older set, later set between", Set("a", "older", kDate), Set("a", "later", kLater),
       {false, true}, {true, false}, "later", kLater},
      {"older set, later delete between", Set("a", "older", kDate), Delete("a", kLater),
       {false, true}, {true, false}, "-", kLater},
      {"older delete, later set between", Delete("a", kDate), Set("a", "later", kLater),
       {true, true}, {true, false}, "later", kLater},
      {"later set, older set between", Set("a", "later", kLater), Set("a", "older", kDate),
       {true, false}, {true, false}, "later", kLater},
      {"later delete, older set between", Delete("a", kLater), Set("a", "older", kDate),
       {true, false}, {true, false}, "-", kLater},
      {"later set, older delete between", Set("a", "later", kLater), Delete("a", kDate),
       {true, false}, {true, false}, "later", kLater},
  };
  for (const auto& c : cases) {
    for (const bool inThread : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.what << (inThread ? " (thread)" : " (process)"));
      PrivateRegistry registry;
      ASSERT_TRUE(store_.SetValue("Sub", "a", "initial", kEarly, nullptr));
      PendingWrite second(inThread, c.second);
      ASSERT_TRUE(second.Started());
      bool cameBetween = false;
      Outcome secondOutcome;
      InjectFaultAction(FaultPoint::HiveLock, [&] {
        cameBetween = true;
        secondOutcome = second.Run();
      });
      const Outcome firstOutcome = c.first();
      ClearFaults();
      if (!cameBetween) secondOutcome = second.Run();
      EXPECT_TRUE(cameBetween) << "the first writer never waited for the lock";
      EXPECT_EQ(firstOutcome, c.firstOutcome);
      EXPECT_EQ(secondOutcome, c.secondOutcome);
      EXPECT_EQ(Stored("a"), std::make_pair(std::string(c.value), DateText(c.date)));
    }
  }
}

// Rounds of four writers of one setting let go together, two in processes and
// two in threads, each with a date of its own: the latest date wins every
// round, set or deletion, and its writer is told it was not superseded.
TEST_F(SettingStoreConcurrencyTest, TheLatestOfRacingWritersWinsEveryRound) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    const int latest = round % kWriters;
    const std::string name = "r" + std::to_string(round);
    SCOPED_TRACE(testing::Message() << "round " << round << ", latest writer " << latest);
    std::vector<std::unique_ptr<PendingWrite>> writers;
    std::vector<TimePoint> dates;
    for (int i = 0; i < kWriters; ++i) {
      const TimePoint date = kDate + (i == latest ? kWriters : i) * kSecond;
      dates.push_back(date);
      const bool deletes = i % 2 == 1;
      writers.push_back(std::make_unique<PendingWrite>(
          i >= 2, deletes ? Delete(name, date) : Set(name, "w" + std::to_string(i), date)));
      ASSERT_TRUE(writers.back()->Started());
    }
    for (auto& writer : writers) writer->Release();
    std::vector<Outcome> outcomes;
    for (auto& writer : writers) outcomes.push_back(writer->Wait());
    EXPECT_EQ(outcomes[latest], (Outcome{true, false}));
    const std::string value = latest % 2 == 1 ? "-" : "w" + std::to_string(latest);
    EXPECT_EQ(Stored(name), std::make_pair(value, DateText(dates[latest])));
  }
}

}  // namespace
