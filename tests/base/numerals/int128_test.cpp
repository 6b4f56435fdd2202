// Int128 and UInt128 from hexadecimal text: padding, cutting to the last 32
// digits, the sign, and the three limit constants.
#include "base/numerals/int128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// All 64 bits set. Shifted right by one it gives 2^63 - 1, the high half of the largest signed
// value.
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The sign is kept apart from the magnitude: "-1" gives negative with low 1, not a two's
// complement pattern of set bits. The last 16 digits make the low half and the up to 16 before
// them the high half, so a 17-digit "1" followed by sixteen zeros gives high 1 and low 0.
TEST(Int128, FromHex) {
  struct Row {
    std::string text;
    bool negative;
    std::uint64_t high;
    std::uint64_t low;
  } rows[] = {
      {"", false, 0, 0},
      {"1", false, 0, 1},
      {"-1", true, 0, 1},
      {"1" + std::string(16, '0'), false, 1, 0},
      {"ABCdef", false, 0, 0xabcdef},
      {"0123456789abcdef" "fedcba9876543210", false, 0x0123456789abcdef, 0xfedcba9876543210},
      // 40 digits: only the last 32 count.
      {"deadbeef" "0123456789abcdef" "fedcba9876543210", false, 0x0123456789abcdef, 0xfedcba9876543210},
      {"-" + std::string(40, 'f'), true, kAll, kAll},
      {"--1", true, 0, 0},  // only one "-" is a sign
      // Each half is read up to its first non-digit.
      {"12g4", false, 0, 0x12},
      {"12g4" "0000000000000001", false, 0x12, 1},
  };
  for (const Row& row : rows) {
    const Int128 value = Int128::FromHex(row.text);
    EXPECT_EQ(value.negative, row.negative) << row.text;
    EXPECT_EQ(value.high, row.high) << row.text;
    EXPECT_EQ(value.low, row.low) << row.text;
    // The constructor must agree with FromHex on both halves; its sign is not compared here.
    const Int128 constructed(row.text.c_str());
    EXPECT_EQ(constructed.high, row.high) << row.text;
    EXPECT_EQ(constructed.low, row.low) << row.text;
  }
}

TEST(UInt128, FromHexDropsALeadingMinus) {
  struct Row {
    const char* text;
    std::uint64_t high;
    std::uint64_t low;
  } rows[] = {
      {"ff", 0, 255},
      {"-ff", 0, 255},
      {"1" "0000000000000000", 1, 0},
      {"ffffffffffffffffffffffffffffffffff", kAll, kAll},
  };
  for (const Row& row : rows) {
    const UInt128 value(row.text);
    EXPECT_EQ(value.high, row.high) << row.text;
    EXPECT_EQ(value.low, row.low) << row.text;
    EXPECT_EQ(UInt128::FromHex(std::string(row.text)).low, row.low);
  }
  // Default construction followed by assignment must carry the value over.
  UInt128 copy;
  copy = UInt128("-ff");
  EXPECT_EQ(copy.low, 255u);
}

TEST(Int128, LimitConstants) {
  EXPECT_FALSE(Int128Maximum.negative);
  EXPECT_EQ(Int128Maximum.high, kAll >> 1);
  EXPECT_EQ(Int128Maximum.low, kAll);
  EXPECT_EQ(UInt128Maximum.high, kAll);
  EXPECT_EQ(UInt128Maximum.low, kAll);
  // The lowest value is stored as a magnitude too: negative, with 2^63 in the high half, which is
  // 2^127 in all.
  EXPECT_TRUE(Int128Minimum.negative);
  EXPECT_EQ(Int128Minimum.high, std::uint64_t{1} << 63);
  EXPECT_EQ(Int128Minimum.low, 0u);
}

}  // namespace
