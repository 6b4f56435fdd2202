// MessageReceiver: the consumer of one MIME entity (RFC 2045), fed by a
// MessageMaker.
//
// Every position is a 64-bit byte offset counted from the first byte of the
// whole stream, so a receiver deep inside a nested entity still knows where
// its part lies in the whole text.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"

class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;

  // An entity starts at the offset.
  virtual void Begin(std::uint64_t offset) = 0;
  // A header field starts at `fieldStart` (the first byte of its line); the
  // name is lower-case ASCII without the colon. The answer gets Begin, the
  // unfolded value and End; IgnoreDataReceiver discards it.
  virtual DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                                    const char* nameEnd) = 0;
  // The field's text ended at the offset (the start of its last line's
  // terminator, or the end of the data).
  virtual void EndOfField(std::uint64_t offset) = 0;
  // The header block is over; the answer gets the body's lines, starting
  // with Begin at the body start.
  virtual LineReceiver& EndOfHeaders(std::uint64_t bodyStart) = 0;
  // The entity ends at the offset.
  virtual void End(std::uint64_t offset) = 0;
};
