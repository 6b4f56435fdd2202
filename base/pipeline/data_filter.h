// DataFilter: a byte transformer whose state survives chunk boundaries.
//
// The base copies bytes unchanged; codecs and case filters derive from it.
#pragma once

#include <cstdint>

#include "base/strings/byte_cursor.h"

class DataFilter {
 public:
  virtual ~DataFilter() = default;

  // Consumes input and produces output, advancing both, until the input is
  // exhausted or the output is full (each filter states its exact rule). The
  // base copies as many bytes as fit.
  virtual void Filter(ConstByteCursor& in, ByteCursor& out);

  // True when no state is pending; the base always is.
  virtual bool IsIdle() const;

  // Writes the pending state at the end of the input (padding, a held digit,
  // an incomplete escape); the base has none.
  virtual void Finish(ByteCursor& out);

  // One Filter call over the range; an empty range does nothing. Input that
  // the filter leaves unconsumed is dropped.
  void FilterRange(const std::uint8_t* begin, const std::uint8_t* end, ByteCursor& out);

  // The process-wide filter that copies bytes unchanged.
  static DataFilter& Identity();
};
