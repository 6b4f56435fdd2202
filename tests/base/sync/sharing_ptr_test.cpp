#include "base/sync/sharing_ptr.h"

#include <atomic>
#include <barrier>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Counts its constructions and destructions, so tests see leaks and double
// deletions (the sanitizers report the latter too).
class Tracked {
 public:
  Tracked() { ++made; }
  virtual ~Tracked() { ++ended; }

  static void Reset() {
    made = 0;
    ended = 0;
  }

  static inline std::atomic<int> made{0};
  static inline std::atomic<int> ended{0};
};

class Derived : public Tracked {};

class SharingPtrTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::Reset(); }
  void TearDown() override { EXPECT_EQ(Tracked::made, Tracked::ended); }
};

}  // namespace

TEST_F(SharingPtrTest, NullPointerDeletesNothing) {
  {
    SharingPtr<Tracked> empty;
    SharingPtr<Tracked> fromNull(nullptr);
    SharingPtr<Tracked> copy(empty);
    EXPECT_FALSE(empty);
    EXPECT_EQ(copy.Get(), nullptr);
    copy = fromNull;
  }
  EXPECT_EQ(Tracked::ended, 0);
}

TEST_F(SharingPtrTest, LastCopyDeletesTheObject) {
  std::optional<SharingPtr<Tracked>> first(std::in_place, new Derived);
  SharingPtr<Tracked> second(*first);
  EXPECT_EQ(second.Get(), first->Get());
  EXPECT_FALSE(second.IsUnique());
  first.reset();
  EXPECT_EQ(Tracked::ended, 0);
  EXPECT_TRUE(second.IsUnique());
  SharingPtr<Derived> derived(new Derived);
  SharingPtr<Tracked> base(derived);  // shares, as a base pointer
  EXPECT_FALSE(derived.IsUnique());
}

TEST_F(SharingPtrTest, AssignmentDeletesTheOldObjectOnlyForItsSoleOwner) {
  SharingPtr<Tracked> target(new Tracked);
  SharingPtr<Tracked> source(new Tracked);
  Tracked* const old = target.Get();
  {
    SharingPtr<Tracked> otherOwner(target);
    target = source;  // the old object still has another owner
    EXPECT_EQ(Tracked::ended, 0);
    EXPECT_EQ(target.Get(), source.Get());
    EXPECT_EQ(otherOwner.Get(), old);
    EXPECT_TRUE(otherOwner.IsUnique());
    otherOwner = source;  // its sole owner now assigns over it
    EXPECT_EQ(Tracked::ended, 1);
  }
  SharingPtr<Tracked>& alias = target;
  target = alias;
  EXPECT_EQ(Tracked::ended, 1);
  EXPECT_EQ(target.Get(), source.Get());
  target = SharingPtr<Tracked>();
  source = SharingPtr<Tracked>();
  EXPECT_EQ(Tracked::ended, 2);
}

// Eight threads copy one pointer and drop their copies at the same moment,
// round after round: every object must end exactly once, whichever copy is
// the last.
TEST_F(SharingPtrTest, CopiesEndingOnManyThreadsAtOnceEndTheObjectOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  std::vector<std::optional<SharingPtr<Tracked>>> slots(kThreads);
  std::optional<SharingPtr<Tracked>> round;
  std::barrier start(kThreads + 1);
  std::barrier done(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        start.arrive_and_wait();
        // Each thread copies the shared one a few times, then every copy
        // ends while the other threads end theirs.
        SharingPtr<Tracked> mine(*round);
        std::optional<SharingPtr<Tracked>> extra(mine);
        slots[t].emplace(mine);
        done.arrive_and_wait();
        extra.reset();
        slots[t].reset();
        // `mine` ends here, racing with the other threads' last copies.
      }
    });
  }
  for (int r = 0; r < kRounds; ++r) {
    round.emplace(new Tracked);
    start.arrive_and_wait();
    done.arrive_and_wait();
    round.reset();  // the main thread's copy ends with the others
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(Tracked::made, kRounds);
  EXPECT_EQ(Tracked::ended, kRounds);
}
