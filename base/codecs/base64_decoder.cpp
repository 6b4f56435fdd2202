#include "base/codecs/base64_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/errors/data_overflow.h"

namespace {

// The value 0-63 of each alphabet character; 0xFF (bit 7 set: skip) for
// every other byte.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::uint8_t& value : table) value = 0xFF;
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (unsigned i = 0; i != 64; ++i) {
    table[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

// The value of each character already moved to its place in a group of
// four (Position 0 is the first character, bits 18-23); a byte outside the
// alphabet sets bit 24 instead, so one test covers the whole group.
constexpr std::uint32_t kNotInGroup = 0x01000000u;

constexpr std::array<std::uint32_t, 256> MakeGroupTable(unsigned position) {
  std::array<std::uint32_t, 256> table{};
  for (unsigned byte = 0; byte != 256; ++byte) {
    table[byte] = kDecode[byte] & 0x80u ? kNotInGroup
                                        : std::uint32_t{kDecode[byte]} << (18 - 6 * position);
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kGroup0 = MakeGroupTable(0);
constexpr std::array<std::uint32_t, 256> kGroup1 = MakeGroupTable(1);
constexpr std::array<std::uint32_t, 256> kGroup2 = MakeGroupTable(2);
constexpr std::array<std::uint32_t, 256> kGroup3 = MakeGroupTable(3);

// Whole groups of four alphabet characters while there is room for their
// three bytes: the same bytes as the byte-by-byte steps, in fewer steps. It
// stops before a group with a byte outside the alphabet. Pending is the
// number of older bits still pending (0, 2, 4 or 6), a constant so that the
// shifts are too; the cursors are locals, which the byte stores cannot
// alias. Returns the new bit accumulator.
template <unsigned Pending>
std::uint32_t DecodeGroups(std::uint32_t bits, ConstByteCursor& in, ByteCursor& out) {
  const std::uint8_t* from = in.position;
  std::uint8_t* to = out.position;
  std::size_t groups = std::min(in.Remaining() / 4, out.Room() / 3);
  for (std::size_t i = 0; i != groups; ++i) {
    std::uint32_t group = kGroup0[from[0]] | kGroup1[from[1]] | kGroup2[from[2]] | kGroup3[from[3]];
    if (group & kNotInGroup) break;
    bits = (bits << 24) | group;
    to[0] = static_cast<std::uint8_t>(bits >> (Pending + 16));
    to[1] = static_cast<std::uint8_t>(bits >> (Pending + 8));
    to[2] = static_cast<std::uint8_t>(bits >> Pending);
    from += 4;
    to += 3;
  }
  in.position = from;
  out.position = to;
  return bits;
}

}  // namespace

void Base64Decoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  while (!in.IsExhausted()) {
    const std::uint8_t* before = out.position;
    switch (pending_) {
      case 0:
        bits_ = DecodeGroups<0>(bits_, in, out);
        break;
      case 2:
        bits_ = DecodeGroups<2>(bits_, in, out);
        break;
      case 4:
        bits_ = DecodeGroups<4>(bits_, in, out);
        break;
      default:
        bits_ = DecodeGroups<6>(bits_, in, out);
        break;
    }
    if (in.IsExhausted() || (out.position != before && out.IsFull())) return;
    std::uint8_t value = kDecode[*in.position];
    if (value & 0x80u) {
      ++in.position;
      continue;
    }
    if (pending_ + 6 >= 8 && out.IsFull()) throw DataOverflow();
    ++in.position;
    bits_ = (bits_ << 6) | value;
    pending_ += 6;
    if (pending_ >= 8) {
      pending_ -= 8;
      *out.position++ = static_cast<std::uint8_t>(bits_ >> pending_);
      if (out.IsFull()) return;
    }
  }
}
