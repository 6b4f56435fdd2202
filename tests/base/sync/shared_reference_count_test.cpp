#include "base/sync/shared_reference_count.h"

#include <gtest/gtest.h>

TEST(SharedReferenceCount, CopiesShareOneCount) {
  SharedReferenceCount first;
  EXPECT_TRUE(first.IsUnique());
  {
    SharedReferenceCount second(first);
    EXPECT_FALSE(first.IsUnique());
    EXPECT_FALSE(second.IsUnique());
  }
  EXPECT_TRUE(first.IsUnique());
}

TEST(SharedReferenceCount, AssignmentMovesBetweenBlocks) {
  SharedReferenceCount a;
  SharedReferenceCount b;
  SharedReferenceCount aCopy(a);
  b = a;  // b's old block ends here; a's block now has three copies
  EXPECT_FALSE(b.IsUnique());
  aCopy = SharedReferenceCount();
  EXPECT_TRUE(aCopy.IsUnique());
  EXPECT_FALSE(a.IsUnique());
  b = SharedReferenceCount();
  EXPECT_TRUE(a.IsUnique());
}

TEST(SharedReferenceCount, SelfAssignmentKeepsCount) {
  SharedReferenceCount a;
  SharedReferenceCount& alias = a;
  a = alias;
  EXPECT_TRUE(a.IsUnique());
  SharedReferenceCount copy(a);
  copy = a;  // assigning a copy of the same block
  a = alias;
  EXPECT_FALSE(a.IsUnique());
  EXPECT_FALSE(copy.ReleaseIsLast());
  EXPECT_TRUE(a.IsUnique());
}

TEST(SharedReferenceCount, SwapExchangesBlocks) {
  SharedReferenceCount shared;
  SharedReferenceCount other(shared);
  SharedReferenceCount alone;
  alone.Swap(other);
  EXPECT_FALSE(alone.IsUnique());
  EXPECT_TRUE(other.IsUnique());
}

TEST(SharedReferenceCount, OnlyTheLastReleaseIsLast) {
  SharedReferenceCount a;
  SharedReferenceCount b(a);
  EXPECT_FALSE(a.ReleaseIsLast());
  EXPECT_TRUE(b.IsUnique());
  EXPECT_TRUE(b.ReleaseIsLast());
  // A released count may still be assigned to and then used again.
  a = SharedReferenceCount();
  EXPECT_TRUE(a.IsUnique());
}
