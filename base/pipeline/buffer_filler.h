// BufferFiller: runs a stream through a DataFilter into a caller's buffer.
//
// Output that does not fit is dropped: the filter stops when the buffer is
// full (or throws DataOverflow by its own rule) and the rest of that chunk is
// lost. Readers of bounded values rely on this to cut over-long values.
#pragma once

#include <cstdint>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_receiver.h"
#include "base/strings/byte_cursor.h"
#include "base/strings/debuggable_exception.h"

// BufferFiller received data without a buffer or without a filter.
class NullBufferFiller : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NullBufferFiller")
};

// The caller's record of a buffer being filled: the cursor (position, end)
// and where the buffer starts. The filled bytes are [start, position).
struct FillableBuffer : ByteCursor {
  std::uint8_t* start = nullptr;

  FillableBuffer() noexcept = default;
  FillableBuffer(std::uint8_t* begin, std::uint8_t* limit) noexcept
      : ByteCursor{begin, limit}, start(begin) {}
};

class BufferFiller : public DataReceiver {
 public:
  BufferFiller() noexcept = default;

  // Sets the buffer and the filter; both are needed before data arrives.
  BufferFiller& Attach(FillableBuffer& buffer, DataFilter& filter) noexcept {
    buffer_ = &buffer;
    filter_ = &filter;
    return *this;
  }

  // Puts the buffer's position back to its start (nothing without a buffer).
  void Begin() override;
  // Filters the range into the room left; throws NullBufferFiller without a
  // buffer or a filter.
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Forgets buffer and filter; the filter is not finished.
  void End() override;

 private:
  FillableBuffer* buffer_ = nullptr;
  DataFilter* filter_ = nullptr;
};
