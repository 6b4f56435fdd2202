#include "base/threads/segmented_array.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The small array of the thread-exit lists: 4-byte elements, a buffer of 5.
class SegmentedArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { array.Initialize(4, buffer); }

  void AppendUpTo(std::uint32_t count) {
    while (array.Count() < count) {
      auto value = static_cast<std::uint32_t>(array.Count());
      std::memcpy(array.Append(4), &value, 4);
    }
  }

  alignas(4) unsigned char buffer[20];
  SegmentedArray array;
};

}  // namespace

TEST_F(SegmentedArrayTest, SegmentsDoubleAfterTheOwnersBuffer) {
  struct Case {
    std::size_t position;
    std::size_t segment;
  };
  for (Case c : {Case{0, 0}, Case{19, 0}, Case{20, 1}, Case{59, 1}, Case{60, 2}, Case{139, 2},
                 Case{140, 3}, Case{(std::size_t{1} << 23) * 20 - 21, 22},
                 Case{(std::size_t{1} << 23) * 20 - 20, 23}}) {
    EXPECT_EQ(array.SegmentIndex(c.position), c.segment) << c.position;
  }
}

TEST_F(SegmentedArrayTest, ElementsKeepTheirAddressesAsTheArrayGrows) {
  AppendUpTo(36);
  EXPECT_EQ(array.At(0), buffer);
  EXPECT_EQ(array.At(4), buffer + 16);
  // Element 5 starts segment 1 (40 bytes, elements 5 to 14), element 15
  // starts segment 2 (80 bytes, 15 to 34) and element 35 segment 3.
  EXPECT_EQ(array.At(5), array.Segment(1));
  EXPECT_EQ(array.At(14), static_cast<const unsigned char*>(array.Segment(1)) + 36);
  EXPECT_EQ(array.At(15), array.Segment(2));
  EXPECT_EQ(array.At(34), static_cast<const unsigned char*>(array.Segment(2)) + 76);
  EXPECT_EQ(array.At(35), array.Segment(3));
  EXPECT_EQ(array.Segment(4), nullptr);

  std::vector<void*> addresses;
  for (std::size_t i = 0; i < array.Count(); ++i) {
    addresses.push_back(array.At(i));
  }
  AppendUpTo(1000);
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    EXPECT_EQ(array.At(i), addresses[i]);
    std::uint32_t value;
    std::memcpy(&value, array.At(i), 4);
    EXPECT_EQ(value, i);
  }
}

TEST_F(SegmentedArrayTest, RemovalKeepsTheSegmentsForTwiceTheRemainingSize) {
  AppendUpTo(16);
  ASSERT_NE(array.Segment(2), nullptr);
  array.RemoveLast(11);  // 20 bytes left; twice that lies in segment 1
  EXPECT_EQ(array.Count(), 5u);
  EXPECT_NE(array.Segment(1), nullptr);
  EXPECT_EQ(array.Segment(2), nullptr);
  array.RemoveLast(5);
  EXPECT_EQ(array.Segment(1), nullptr);
  EXPECT_EQ(array.Append(4), buffer);  // the owner's buffer is reused

  AppendUpTo(36);
  array.RemoveLast(21);  // 60 bytes left, twice that in segment 2
  EXPECT_NE(array.Segment(2), nullptr);
  EXPECT_EQ(array.Segment(3), nullptr);
  // Ended as the process-wide arrays are: everything removed, then the
  // destructor frees what is left.
  array.RemoveLast(array.Count());
  EXPECT_EQ(array.Segment(1), nullptr);
}

TEST_F(SegmentedArrayTest, RemoveLastIfDropsOnlyTheLastElement) {
  AppendUpTo(6);
  for (std::size_t i = 0; i < 5; ++i) {
    array.RemoveLastIf(array.At(i));
    EXPECT_EQ(array.Count(), 6u);
  }
  array.RemoveLastIf(array.At(5));  // 20 bytes left: segment 1 stays
  EXPECT_EQ(array.Count(), 5u);
  EXPECT_NE(array.Segment(1), nullptr);
  array.RemoveLastIf(array.Segment(1));  // no longer an element
  EXPECT_EQ(array.Count(), 5u);
  array.RemoveLastIf(array.At(4));
  EXPECT_EQ(array.Count(), 4u);

  SegmentedArray empty;
  unsigned char small[8];
  empty.Initialize(4, small);
  empty.RemoveLastIf(small);
  EXPECT_EQ(empty.Count(), 0u);
}
