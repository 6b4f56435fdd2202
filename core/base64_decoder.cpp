#include "core/base64_decoder.h"

#include <array>

#include "core/data_overflow.h"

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

}  // namespace

void Base64Decoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  while (!in.IsExhausted()) {
    // Whole groups of four alphabet characters while there is room for their
    // three bytes: the same bytes as the steps below, fewer steps.
    while (in.Remaining() >= 4 && out.Room() >= 3) {
      std::uint32_t a = kDecode[in.position[0]], b = kDecode[in.position[1]],
                    c = kDecode[in.position[2]], d = kDecode[in.position[3]];
      if ((a | b | c | d) & 0x80u) break;
      in.position += 4;
      // At most 6 older bits are pending here, so the 30 bits fit.
      std::uint32_t all = (bits_ << 24) | (a << 18) | (b << 12) | (c << 6) | d;
      out.position[0] = static_cast<std::uint8_t>(all >> (pending_ + 16));
      out.position[1] = static_cast<std::uint8_t>(all >> (pending_ + 8));
      out.position[2] = static_cast<std::uint8_t>(all >> pending_);
      out.position += 3;
      bits_ = all;
      if (out.IsFull()) return;
    }
    if (in.IsExhausted()) return;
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
