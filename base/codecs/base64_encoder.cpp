#include "base/codecs/base64_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "base/pipeline/put_byte.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline std::uint8_t Character(std::uint32_t sixBits) {
  return static_cast<std::uint8_t>(kAlphabet[sixBits & 0x3Fu]);
}

// The two characters of each 12-bit value, first character first.
constexpr std::array<std::array<char, 2>, 4096> MakePairTable() {
  std::array<std::array<char, 2>, 4096> table{};
  for (unsigned value = 0; value != 4096; ++value) {
    table[value] = {kAlphabet[value >> 6], kAlphabet[value & 0x3Fu]};
  }
  return table;
}

constexpr std::array<std::array<char, 2>, 4096> kPairs = MakePairTable();

// Whole groups of three bytes while the input has one and the output room
// for its four characters: the same characters as the byte-by-byte steps, in
// fewer steps. Pending is the number of older bits still pending (0, 2 or 4),
// a constant so that the shifts are too; the cursors are locals, which the
// byte stores cannot alias. Returns the new bit accumulator.
template <unsigned Pending>
std::uint32_t EncodeGroups(std::uint32_t bits, ConstByteCursor& in, ByteCursor& out) {
  const std::uint8_t* from = in.position;
  std::uint8_t* to = out.position;
  std::size_t groups = std::min(in.Remaining() / 3, out.Room() / 4);
  for (std::size_t i = 0; i != groups; ++i) {
    bits = (bits << 24) | (std::uint32_t{from[0]} << 16) | (std::uint32_t{from[1]} << 8) | from[2];
    std::memcpy(to, kPairs[(bits >> (Pending + 12)) & 0xFFFu].data(), 2);
    std::memcpy(to + 2, kPairs[(bits >> Pending) & 0xFFFu].data(), 2);
    from += 3;
    to += 4;
  }
  in.position = from;
  out.position = to;
  return bits;
}

}  // namespace

void Base64Encoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  for (;;) {
    while (pending_ >= 6) {
      if (out.IsFull()) return;
      pending_ -= 6;
      *out.position++ = Character(bits_ >> pending_);
    }
    switch (pending_) {
      case 0:
        bits_ = EncodeGroups<0>(bits_, in, out);
        break;
      case 2:
        bits_ = EncodeGroups<2>(bits_, in, out);
        break;
      default:
        bits_ = EncodeGroups<4>(bits_, in, out);
        break;
    }
    if (in.IsExhausted() || out.IsFull()) return;
    bits_ = (bits_ << 8) | *in.position++;
    pending_ += 8;
  }
}

bool Base64Encoder::IsIdle() const { return pending_ == 0; }

void Base64Encoder::Finish(ByteCursor& out) {
  if (pending_ >= 6) {
    pending_ -= 6;
    PutByte(out, Character(bits_ >> pending_));
  }
  if (pending_ == 0) return;
  PutByte(out, Character(bits_ << (6 - pending_)));
  if (pending_ == 2) {
    PutByte(out, '=');
    PutByte(out, '=');
  } else if (pending_ == 4) {
    PutByte(out, '=');
  }
  pending_ = 0;
}
