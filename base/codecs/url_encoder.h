// URLEncoder: a DataFilter that percent-encodes bytes (RFC 3986, 2.1).
//
// Members of the allowed set are copied; every other byte is written as "%"
// and two lower-case hexadecimal digits. An escape that does not fit is
// completed by the next call or by Finish.
#pragma once

#include <cstdint>

#include "base/pipeline/data_filter.h"
#include "base/strings/byte_set.h"

class URLEncoder : public DataFilter {
 public:
  // The set must outlive the encoder (the URL sets are process-wide constants).
  explicit URLEncoder(const ByteSet& allowed) noexcept : allowed_(&allowed) {}

  // Encodes until the input is exhausted or the output is full.
  void Filter(ConstByteCursor& in, ByteCursor& out) override;
  // True when no digit of an escape is still due.
  bool IsIdle() const override;
  // Writes the digits still due, as many as fit; what does not fit stays due.
  void Finish(ByteCursor& out) override;

 private:
  const ByteSet* allowed_;
  std::uint8_t escaped_ = 0;  // the byte being escaped
  std::uint8_t digitsDue_ = 0;
};
