/*
 * Checks who holds a critical section as its guards are nested, moved, unlocked early or unwound
 * by an exception. IsHeld asks from a second thread, because the thread that holds the section
 * could enter it again. LockedAccess is tested on top of that, as an object pointer and a lock
 * that travel together.
 */
#include "base/sync/critical_section.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/sync/locked_access.h"
#include "tests/base/sync/section_probe.h"

TEST(CriticalSection, HolderEntersAgainAndLeavesAsOftenAsItEntered) {
  CriticalSection section;
  {
    CriticalSectionLock outer = section.Lock();
    {
      CriticalSectionLock inner = section.Lock();
      EXPECT_TRUE(IsHeld(section.Native()));
    }
    EXPECT_TRUE(IsHeld(section.Native()));  // still entered once
  }
  EXPECT_FALSE(IsHeld(section.Native()));
}

TEST(CriticalSectionLock, MoveTransfersTheSectionAndUnlockLeavesOnce) {
  CriticalSection section;
  // Declared outside the block so that it outlives the guard it takes the section from.
  CriticalSectionLock moved;
  {
    CriticalSectionLock first = section.Lock();
    moved = std::move(first);
    EXPECT_FALSE(first.IsHeld());
    first.Unlock();  // a null guard releases nothing
    EXPECT_TRUE(IsHeld(section.Native()));
  }
  EXPECT_TRUE(IsHeld(section.Native()));
  moved.Unlock();
  EXPECT_FALSE(IsHeld(section.Native()));
  moved.Unlock();  // leaving twice would be undefined; the guard is now null
  EXPECT_FALSE(moved.IsHeld());
}

TEST(CriticalSectionGuard, LeavesWhenAnExceptionPasses) {
  CriticalSection section;
  // The guard adopts a section that is already entered. If it entered again itself, one entry
  // would remain after unwinding and the last check would fail.
  EXPECT_THROW(
      {
        section.Enter();
        CriticalSectionGuard guard(section);
        EXPECT_TRUE(IsHeld(section.Native()));
        throw std::runtime_error("fails while entered");
      },
      std::runtime_error);
  EXPECT_FALSE(IsHeld(section.Native()));
}

namespace {

// A registry in the way the process-wide lists use LockedAccess.
class Registry {
 public:
  LockedAccess<std::vector<int>> Access() { return {&entries_, lock_.Lock()}; }
  win32::CRITICAL_SECTION* Section() { return lock_.Native(); }

 private:
  CriticalSection lock_;
  std::vector<int> entries_;
};

}  // namespace

TEST(LockedAccess, HoldsTheLockWhileTheObjectIsUsed) {
  Registry registry;
  {
    LockedAccess<std::vector<int>> access = registry.Access();
    access->push_back(7);
    EXPECT_TRUE(IsHeld(registry.Section()));
    LockedAccess<std::vector<int>> moved = std::move(access);
    // The moved-from access loses the object with the lock, so it cannot reach the entries
    // unlocked.
    EXPECT_EQ(access.Get(), nullptr);
    EXPECT_EQ((*moved)[0], 7);
    EXPECT_TRUE(IsHeld(registry.Section()));
  }
  EXPECT_FALSE(IsHeld(registry.Section()));
  LockedAccess<std::vector<int>> early = registry.Access();
  // The access is still in scope, so the release comes from Unlock and not from the destructor.
  early.Unlock();
  EXPECT_FALSE(IsHeld(registry.Section()));
}
