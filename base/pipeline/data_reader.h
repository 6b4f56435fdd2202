// The pull side of the data pipeline, and the exception of a reader that
// ends before a range is full.
#pragma once

#include <cstdint>

#include "base/strings/byte_cursor.h"
#include "base/strings/debuggable_exception.h"

// The data of ReadFully ended before its range was full.
class NoMoreData : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoMoreData")
};

class DataReader {
 public:
  virtual ~DataReader() = default;

  // Starts again at the first byte.
  virtual void Rewind() = 0;
  // True when no more data will come.
  virtual bool AtEnd() = 0;
  bool HasMore() { return !AtEnd(); }

  // Fills the whole range or throws NoMoreData (the bytes that came are
  // copied). An empty range always succeeds. The base reads with Read until
  // the range is full or the data ends.
  virtual DataReader& ReadFully(std::uint8_t* begin, std::uint8_t* end);

  // Copies as many bytes as are available and fit, advancing out's position;
  // may copy fewer than fit, also none.
  virtual void Read(ByteCursor& out) = 0;
};
