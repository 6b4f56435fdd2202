// HTTPResponseReader: the pull interface through which a caller reads the
// response to the request it composed. The ranges point into the object's
// own storage: they stay valid while the caller reads no more of the body,
// starts no new request and keeps the object alive.
#pragma once

#include <cstdint>

#include "base/pipeline/data_reader.h"
#include "base/strings/utext_range.h"

class HTTPResponseReader {
 public:
  // The status code of the final response.
  virtual std::uint32_t StatusCode() = 0;
  // The reason phrase of the final response.
  virtual UTextRange<UTF8> ReasonPhrase() = 0;
  // The header lines of the final response exactly as received, each with
  // its terminator, ending with the empty line that closes the block.
  virtual UTextRange<UTF8> HeaderLines() = 0;
  // The reader of the response body.
  virtual DataReader& BodyReader() = 0;

 protected:
  // Not deleted through this interface.
  ~HTTPResponseReader() = default;
};
