/*
 * Checks that copies of a shared lock keep the section entered until the last of them ends,
 * whether the lock was built from the native section or its wrapper.
 */
#include "base/sync/shared_critical_section_lock.h"

#include <optional>

#include <gtest/gtest.h>

#include "base/sync/critical_section.h"
#include "tests/base/sync/section_probe.h"

TEST(SharedCriticalSectionLock, EntersAndLeavesTheSection) {
  CriticalSection section;
  {
    SharedCriticalSectionLock lock(section.Native());
    EXPECT_TRUE(IsHeld(section.Native()));
  }
  EXPECT_FALSE(IsHeld(section.Native()));
}

TEST(SharedCriticalSectionLock, OnlyTheLastCopyLeaves) {
  CriticalSection section;
  // The optionals let each copy end at a chosen point.
  std::optional<SharedCriticalSectionLock> first(std::in_place, section);
  std::optional<SharedCriticalSectionLock> second(*first);
  std::optional<SharedCriticalSectionLock> third(*second);
  first.reset();
  second.reset();
  EXPECT_TRUE(IsHeld(section.Native()));
  third.reset();
  EXPECT_FALSE(IsHeld(section.Native()));
}
