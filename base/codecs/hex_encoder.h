// HexEncoder: a DataFilter that writes each byte as two lower-case
// hexadecimal digits, high digit first, so the output is twice the input.
//
// When the output has room for only the high digit of a byte, the low digit
// is held and written first by the next call (or by Finish).
#pragma once

#include "base/pipeline/data_filter.h"

class HexEncoder : public DataFilter {
 public:
  // Encodes until the input is exhausted or the output is full.
  void Filter(ConstByteCursor& in, ByteCursor& out) override;
  // True when no digit is held.
  bool IsIdle() const override;
  // Writes a held digit; without room throws DataOverflow.
  void Finish(ByteCursor& out) override;

  // Forgets a held digit, for a new stream.
  HexEncoder& Reset() noexcept {
    held_ = 0;
    return *this;
  }

 private:
  char held_ = 0;  // 0: none
};
