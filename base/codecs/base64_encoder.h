// Base64Encoder: a DataFilter that writes bytes as standard Base64 text
// (RFC 4648, section 4): the alphabet A-Z a-z 0-9 + /, "=" padding and no
// line breaks.
//
// A character is written as soon as its 6 bits are known, so one input byte
// gives one character at once and keeps 2 bits; Finish writes the last
// character of the leftover bits and the padding.
#pragma once

#include <cstdint>

#include "base/pipeline/data_filter.h"

class Base64Encoder : public DataFilter {
 public:
  // Encodes until the input is exhausted or the output is full.
  void Filter(ConstByteCursor& in, ByteCursor& out) override;
  // True when no bits are pending.
  bool IsIdle() const override;
  // Writes the character of the leftover bits and its padding ("==" after one
  // byte of a group, "=" after two); throws DataOverflow when a character
  // does not fit.
  void Finish(ByteCursor& out) override;

 private:
  std::uint32_t bits_ = 0;     // the pending bits are the low pending_ bits
  std::uint8_t pending_ = 0;
};
