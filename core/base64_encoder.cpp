#include "core/base64_encoder.h"

#include "core/put_byte.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

inline std::uint8_t Character(std::uint32_t sixBits) {
  return static_cast<std::uint8_t>(kAlphabet[sixBits & 0x3Fu]);
}

}  // namespace

void Base64Encoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  for (;;) {
    while (pending_ >= 6) {
      if (out.IsFull()) return;
      pending_ -= 6;
      *out.position++ = Character(bits_ >> pending_);
    }
    // Whole groups of three bytes while both sides have room for one: the
    // same characters as the byte-by-byte steps, fewer steps.
    while (in.Remaining() >= 3 && out.Room() >= 4) {
      std::uint32_t group = (std::uint32_t{in.position[0]} << 16) |
                            (std::uint32_t{in.position[1]} << 8) | in.position[2];
      in.position += 3;
      // At most 4 older bits are pending here, so the 28 bits fit.
      std::uint32_t all = (bits_ << 24) | group;
      out.position[0] = Character(all >> (pending_ + 18));
      out.position[1] = Character(all >> (pending_ + 12));
      out.position[2] = Character(all >> (pending_ + 6));
      out.position[3] = Character(all >> pending_);
      out.position += 4;
      bits_ = all;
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
