// URLDecoder: a DataFilter that undoes percent-encoding (RFC 3986, 2.1).
//
// "%" and two hexadecimal digits of either case become one byte; every other
// byte, "+" included, is copied. A malformed escape is copied literally: a
// "%" not followed by a digit is written as it is and the next byte is read
// as text again (so "%%41" gives "%A"); "%" and one digit followed by a
// non-digit give both. Finish writes an escape left incomplete at the end
// literally ("%" or "%" and its first digit).
#pragma once

#include <cstdint>

#include "base/pipeline/data_filter.h"

class URLDecoder : public DataFilter {
 public:
  // Decodes until the input is exhausted or the output is full. Given room
  // at the call, it never overflows; a write due when the output was full at
  // the call throws DataOverflow.
  void Filter(ConstByteCursor& in, ByteCursor& out) override;
  // True in the text state: no escape under way and no held byte.
  bool IsIdle() const override;
  // Writes the pending part of an escape literally and returns to the text
  // state; without room nothing is written. Room for the "%" of "%" and a
  // digit but not for the digit throws DataOverflow.
  void Finish(ByteCursor& out) override;

 private:
  enum State : std::uint32_t {
    kText = 0,
    kAfterPercent = 1,
    kAfterDigit = 2,  // the digit is held
    kHeldByte = 3,    // the held byte is still to be written
  };

  std::uint32_t state_ = kText;
  std::uint8_t held_ = 0;
};
