/*
 * Checks that bytes become two lower-case hexadecimal digits each, whatever room the output
 * offers. One test compares whole texts with known results, first through a pump and then through
 * outputs of one to seven bytes. The other drives a single encoder by hand through Filter, Finish
 * and Reset, and its steps depend on each other: the digit held after the first call is what the
 * later calls must keep, refuse to lose and finally write.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "base/codecs/hex_encoder.h"
#include "base/errors/data_overflow.h"
#include "base/pipeline/data_pumps.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

// A new encoder for each call, so no held digit can pass from one text to the next.
std::string Hex(std::string_view bytes) {
  HexEncoder encoder;
  return FilterToString(BytesOf(bytes), EndOf(bytes), encoder);
}

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b != 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// binascii.hexlify(bytes(range(256)))
constexpr const char* kAllBytesHex =
    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
    "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f"
    "404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f"
    "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f"
    "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f"
    "a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf"
    "c0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedf"
    "e0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";

// The expected texts are binascii.hexlify's.
TEST(HexEncoder, MatchesHexlify) {
  struct Row {
    std::string bytes, hex;
  } rows[] = {
      {"", ""},
      {std::string("\0", 1), "00"},
      {"\xff", "ff"},
      {"Quillon", "5175696c6c6f6e"},
      {AllBytes(), kAllBytesHex},
      {AllBytes() + AllBytes() + AllBytes() + AllBytes() + AllBytes(),  // several 1024-byte buffers
       std::string(kAllBytesHex) + kAllBytesHex + kAllBytesHex + kAllBytesHex + kAllBytesHex},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hex.substr(0, 16));
    EXPECT_EQ(Hex(row.bytes), row.hex);
    // Odd amounts of room make the output end between the two digits of a byte, which even amounts
    // alone would not bring about.
    for (std::size_t room = 1; room != 8; ++room) {
      HexEncoder encoder;
      EXPECT_EQ(FilterInPieces(encoder, row.bytes, room), row.hex) << room << " bytes of room";
    }
  }
}

// A byte whose low digit does not fit leaves it held for the next call;
// Finish writes it, or throws without room.
TEST(HexEncoder, HoldsTheDigitThatDoesNotFit) {
  const std::string bytes = "\x0a\xff";
  std::uint8_t storage[4] = {};
  HexEncoder encoder;

  ConstByteCursor in{BytesOf(bytes), EndOf(bytes)};
  ByteCursor three{storage, storage + 3};
  // Four digits are due and three fit: 0x0a takes two, 0xff gets its first "f" written and its
  // second held. The input still counts as used up, so IsIdle is the sign that output is owed.
  encoder.Filter(in, three);
  EXPECT_EQ(std::string(storage, storage + 3), "0af");
  EXPECT_TRUE(in.IsExhausted());
  EXPECT_FALSE(encoder.IsIdle());

  ByteCursor none{storage, storage};
  encoder.Filter(in, none);  // no room: the digit stays held
  // The throw must not drop the digit, as the next Filter call still has to write it.
  EXPECT_THROW(encoder.Finish(none), DataOverflow);
  EXPECT_FALSE(encoder.IsIdle());

  const std::string next = "\x01";
  ConstByteCursor more{BytesOf(next), EndOf(next)};
  ByteCursor out{storage, storage + 4};
  encoder.Filter(more, out);  // the held digit comes first
  // One held digit and two new ones fill three of the four bytes.
  EXPECT_EQ(std::string(storage, out.position), "f01");
  EXPECT_TRUE(encoder.IsIdle());

  ConstByteCursor again{BytesOf(bytes), EndOf(bytes)};
  ByteCursor two{storage, storage + 3};
  encoder.Filter(again, two);
  // Three bytes of room leave a digit held once more, so Reset has something to discard.
  EXPECT_TRUE(encoder.Reset().IsIdle());
}

}  // namespace
