#include "base/sync/sharing_ptr.h"

#include <atomic>
#include <barrier>
#include <optional>
#include <stdexcept>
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

TEST_F(SharingPtrTest, MovesHandTheShareOverWithoutCopying) {
  SharingPtr<Tracked> source(new Tracked);
  Tracked* const object = source.Get();
  SharingPtr<Tracked> moved(std::move(source));
  EXPECT_EQ(moved.Get(), object);
  EXPECT_TRUE(moved.IsUnique());
  EXPECT_EQ(source.Get(), nullptr);  // NOLINT: a moved-from pointer holds nothing
  EXPECT_TRUE(source.IsUnique());
  SharingPtr<Tracked> copyOfEmpty(source);  // copying an emptied pointer is allowed
  EXPECT_EQ(copyOfEmpty.Get(), nullptr);

  SharingPtr<Tracked> target(new Tracked);
  target = std::move(moved);  // the target's old object had no other owner
  EXPECT_EQ(Tracked::ended, 1);
  EXPECT_EQ(target.Get(), object);
  SharingPtr<Tracked>& alias = target;
  target = std::move(alias);
  EXPECT_EQ(target.Get(), object);
  SharingPtr<Tracked> base(SharingPtr<Derived>(new Derived));
  source = std::move(base);  // an emptied pointer takes a new value
  EXPECT_TRUE(source.IsUnique());
  EXPECT_EQ(Tracked::ended, 1);
}

// Eight threads copy, move and release one pointer as fast as they can while
// the others do the same: the count must come out exact, the object must end
// once, after every thread is done.
TEST_F(SharingPtrTest, CopiesAndReleasesHammeredFromManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  std::optional<SharingPtr<Tracked>> shared(std::in_place, new Tracked);
  std::barrier start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      SharingPtr<Tracked> kept;
      for (int r = 0; r < kRounds; ++r) {
        SharingPtr<Tracked> copy(*shared);
        SharingPtr<Tracked> moved(std::move(copy));
        kept = moved;
        if (r % 2 == 0) kept = SharingPtr<Tracked>();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_TRUE(shared->IsUnique());
  EXPECT_EQ(Tracked::ended, 0);
  shared.reset();
  EXPECT_EQ(Tracked::ended, 1);
}

namespace {

class Throwing : public Tracked {
 public:
  explicit Throwing(bool fail) {
    if (fail) throw std::runtime_error("construction failed");
  }
};

}  // namespace

// Make puts the object and its count in one allocation: copies share it, it
// ends once through its virtual destructor when held as a base, and a
// constructor that throws leaves nothing behind (the sanitizer sees leaks).
TEST_F(SharingPtrTest, MadeObjectsShareAndEndLikeAdoptedOnes) {
  {
    SharingPtr<Tracked> base = SharingPtr<Derived>::Make();
    SharingPtr<Tracked> copy(base);
    EXPECT_FALSE(base.IsUnique());
    base = SharingPtr<Tracked>();
    EXPECT_EQ(Tracked::ended, 0);
    EXPECT_TRUE(copy.IsUnique());
    SharingPtr<Tracked> moved(std::move(copy));
    EXPECT_TRUE(moved);
  }
  EXPECT_EQ(Tracked::ended, 1);
  EXPECT_THROW(SharingPtr<Throwing>::Make(true), std::runtime_error);
  SharingPtr<Throwing> made = SharingPtr<Throwing>::Make(false);
  EXPECT_TRUE(made.IsUnique());
}
