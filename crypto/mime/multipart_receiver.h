// MultipartReceiver: the consumer of the parts of a multipart body, fed by
// MultipartMaker.
#pragma once

#include <cstdint>

#include "base/pipeline/line_receiver.h"

class MultipartReceiver {
 public:
  virtual ~MultipartReceiver() = default;

  // The body starts at the offset.
  virtual void Begin(std::uint64_t offset) = 0;
  // A part starts at the offset; the answer gets Begin, its lines and End.
  virtual LineReceiver& Part(std::uint64_t start) = 0;
  // The part ended at the offset (before the line break that precedes the
  // next delimiter).
  virtual void EndPart(std::uint64_t end) = 0;
  virtual void End(std::uint64_t total) = 0;
};
