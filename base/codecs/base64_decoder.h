// Base64Decoder: a DataFilter that turns Base64 text back into bytes.
//
// Only the 64 alphabet characters carry data; every other byte ("=", CR, LF,
// SP, "-", "_", ...) is skipped, so line breaks and padding need no care and
// padding is never required. Fewer than 8 bits left over at the end are
// dropped: the decoder has nothing pending at Finish.
#pragma once

#include <cstdint>

#include "base/pipeline/data_filter.h"

class Base64Decoder : public DataFilter {
 public:
  // Decodes until the input is exhausted or, after a byte was written, the
  // output is full. A byte that is ready when the output has no room throws
  // DataOverflow; the character that completed it stays in the input.
  void Filter(ConstByteCursor& in, ByteCursor& out) override;

  // Forgets the pending bits, for a new stream.
  void Reset() noexcept {
    bits_ = 0;
    pending_ = 0;
  }

 private:
  std::uint32_t bits_ = 0;     // the pending bits are the low pending_ bits
  std::uint8_t pending_ = 0;
};
