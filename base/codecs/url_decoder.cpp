/*
 * Runs a four-state machine whose state_ and held_ survive between calls, so an escape may be
 * split across input or output ranges. A byte after "%" is taken from the input only once it
 * proves to be a hexadecimal digit; otherwise it stays there and the text state reads it again.
 * Finish settles what the last Filter call left open.
 */
#include "base/codecs/url_decoder.h"

#include "base/pipeline/put_byte.h"
#include "base/strings/ascii.h"

void URLDecoder::Filter(ConstByteCursor& in, ByteCursor& out) {
  for (;;) {
    switch (state_) {
      case kText:
        while (!in.IsExhausted() && !out.IsFull()) {
          std::uint8_t byte = *in.position++;
          if (byte == '%') {
            state_ = kAfterPercent;
            break;
          }
          *out.position++ = byte;
        }
        // Still kText means the loop ended on exhausted input or a full output, not on a "%".
        if (state_ == kText) return;
        break;
      case kAfterPercent:
        if (in.IsExhausted()) return;
        held_ = *in.position;
        if (!Ascii::HexDigits().Contains(held_)) {
          // Not an escape: the "%" is text, and so is the byte after it.
          PutByte(out, '%');
          state_ = kText;
          break;
        }
        ++in.position;
        state_ = kAfterDigit;
        break;
      case kAfterDigit: {
        if (in.IsExhausted()) return;
        std::uint8_t byte = *in.position;
        if (Ascii::HexDigits().Contains(byte)) {
          ++in.position;
          PutByte(out, static_cast<std::uint8_t>(
                           Ascii::HexDigitValue(static_cast<char>(held_)) * 16 +
                           Ascii::HexDigitValue(static_cast<char>(byte))));
          state_ = kText;
          break;
        }
        // For "%4G" the "%" and "4" go out here and "G" stays unread; with one byte of room the
        // "4" waits in kHeldByte.
        PutByte(out, '%');
        if (out.IsFull()) {
          state_ = kHeldByte;
          return;
        }
        PutByte(out, held_);
        state_ = kText;
        break;
      }
      case kHeldByte:
        if (out.IsFull()) return;
        *out.position++ = held_;
        state_ = kText;
        break;
    }
  }
}

bool URLDecoder::IsIdle() const { return state_ == kText; }

void URLDecoder::Finish(ByteCursor& out) {
  if (out.IsFull()) return;
  switch (state_) {
    case kAfterPercent:
      PutByte(out, '%');
      break;
    case kAfterDigit:
      PutByte(out, '%');
      PutByte(out, held_);
      break;
    case kHeldByte:
      PutByte(out, held_);
      break;
    default:
      break;
  }
  state_ = kText;
}
