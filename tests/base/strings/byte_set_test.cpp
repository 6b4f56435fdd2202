/*
 * Checks a set of byte values in two ways: by counting its members over all 256 bytes after edits,
 * and by reading the words that store them.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "base/strings/byte_set.h"

namespace {

int CountMembers(const ByteSet& set) {
  int count = 0;
  // Contains adds 0 or 1. The counter is wider than a byte so that it can reach 256 and stop.
  for (unsigned b = 0; b != 256; ++b) count += set.Contains(static_cast<std::uint8_t>(b));
  return count;
}

TEST(ByteSet, EmptyAllAndEditing) {
  EXPECT_EQ(CountMembers(ByteSet()), 0);
  EXPECT_EQ(CountMembers(ByteSet(ByteSet::all)), 256);

  ByteSet set;
  // One letter, ten digits and the two end values make 13, as AddRange includes both its bounds.
  set.Add('a').AddRange('0', '9').Add(std::uint8_t{0xFF}).Add(std::uint8_t{0x00});
  EXPECT_EQ(CountMembers(set), 13);
  EXPECT_TRUE(set.Contains('5'));
  EXPECT_TRUE(set.Contains(std::uint8_t{0xFF}));
  EXPECT_TRUE(set.Contains('\xFF'));  // a char above 0x7F is the same byte
  EXPECT_FALSE(set.Contains('b'));

  set.Remove('5').Remove(std::uint8_t{0xFF});
  EXPECT_FALSE(set.Contains('5'));
  EXPECT_FALSE(set.Contains('\xFF'));
  EXPECT_EQ(CountMembers(set), 11);

  ByteSet all(ByteSet::all);
  all.Remove(std::uint8_t{0x80});
  EXPECT_EQ(CountMembers(all), 255);
  EXPECT_FALSE(all.Contains(std::uint8_t{0x80}));
}

// Byte b lives in bit (b mod 32) of word (b div 32).
TEST(ByteSet, WordLayout) {
  struct Row {
    std::uint8_t byte;
    std::size_t word;
    std::uint32_t bits;
  } rows[] = {{0x00, 0, 0x1u}, {0x1F, 0, 0x80000000u}, {0x20, 1, 0x1u},
              {0x41, 2, 0x2u}, {0x80, 4, 0x1u},        {0xFF, 7, 0x80000000u}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.byte));
    ByteSet set;
    set.Add(row.byte);
    for (std::size_t i = 0; i != ByteSet::kWords; ++i) {
      // The other words must stay 0, so a stray bit fails too. 0x41 is 65 = 2 * 32 + 1: word 2,
      // bit 1, value 0x2.
      EXPECT_EQ(set.Word(i), i == row.word ? row.bits : 0u);
    }
  }
}

}  // namespace
