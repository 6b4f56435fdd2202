/*
 * Copies allowed bytes and turns each other byte into three output bytes that may be spread over
 * several calls. The byte leaves the input together with its "%", so escaped_ keeps it while
 * digitsDue_ counts down from 2 to 0.
 */
#include "base/codecs/url_encoder.h"

#include "base/strings/ascii.h"

namespace {
inline std::uint8_t Digit(unsigned value) {
  return static_cast<std::uint8_t>(Ascii::HexDigitCharacter(value & 0x0Fu));
}
}  // namespace

void URLEncoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  for (;;) {
    if (digitsDue_ == 2) {
      if (out.IsFull()) return;
      *out.position++ = Digit(escaped_ >> 4);
      digitsDue_ = 1;
    }
    if (digitsDue_ == 1) {
      if (out.IsFull()) return;
      *out.position++ = Digit(escaped_);
      digitsDue_ = 0;
    }
    for (;;) {
      if (in.IsExhausted() || out.IsFull()) return;
      std::uint8_t byte = *in.position++;
      if (allowed_->Contains(byte)) {
        *out.position++ = byte;
        continue;
      }
      *out.position++ = '%';
      escaped_ = byte;
      digitsDue_ = 2;
      break;
    }
  }
}

bool URLEncoder::IsIdle() const { return digitsDue_ == 0; }

// With two digits due and room for one, the high digit goes out and digitsDue_ stays 1, so IsIdle
// is still false.
void URLEncoder::Finish(ByteCursor& out) {
  if (digitsDue_ == 2 && !out.IsFull()) {
    *out.position++ = Digit(escaped_ >> 4);
    digitsDue_ = 1;
  }
  if (digitsDue_ == 1 && !out.IsFull()) {
    *out.position++ = Digit(escaped_);
    digitsDue_ = 0;
  }
}
