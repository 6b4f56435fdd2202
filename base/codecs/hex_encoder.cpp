/*
 * Writes two digits per input byte and can stop between them: held_ carries the low digit over to
 * the next Filter or Finish call, which must write it before any other byte.
 */
#include "base/codecs/hex_encoder.h"

#include <algorithm>
#include <cstddef>

#include "base/pipeline/put_byte.h"
#include "base/strings/ascii.h"

void HexEncoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  if (held_ != 0 && !out.IsFull()) {
    PutByte(out, static_cast<std::uint8_t>(held_));
    held_ = 0;
  }
  std::size_t pairs = std::min(out.Room() / 2, in.Remaining());
  for (std::size_t i = 0; i != pairs; ++i) {
    std::uint8_t byte = *in.position++;
    *out.position++ = static_cast<std::uint8_t>(Ascii::HexDigitCharacter(byte >> 4));
    *out.position++ = static_cast<std::uint8_t>(Ascii::HexDigitCharacter(byte & 0x0Fu));
  }
  // The pairs leave less than two bytes of room if input remains, so past this test the room is
  // exactly 1: room 5 takes two pairs and one high digit.
  if (in.IsExhausted() || out.IsFull()) return;
  // One byte of room is left: write the high digit and hold the low one.
  std::uint8_t byte = *in.position++;
  *out.position++ = static_cast<std::uint8_t>(Ascii::HexDigitCharacter(byte >> 4));
  held_ = Ascii::HexDigitCharacter(byte & 0x0Fu);
}

bool HexEncoder::IsIdle() const { return held_ == 0; }

void HexEncoder::Finish(ByteCursor& out) {
  if (held_ == 0) return;
  PutByte(out, static_cast<std::uint8_t>(held_));
  held_ = 0;
}
