/*
 * Passes a stream through filter_ in buffer-sized pieces, so one incoming chunk can cause several
 * Receive calls on the target.
 */
#include "base/pipeline/data_filterer.h"

void DataFilterer::Begin() { target_->Begin(); }

void DataFilterer::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  ConstByteCursor in{begin, end};
  // The loop relies on Filter making progress with an empty buffer. A 3000-byte chunk copied
  // unchanged goes out as 1024, 1024 and 952 bytes.
  while (!in.IsExhausted()) {
    std::uint8_t buffer[kBufferSize];
    ByteCursor out{buffer, buffer + kBufferSize};
    filter_->Filter(in, out);
    target_->Receive(buffer, out.position);
  }
}

void DataFilterer::End() {
  // Finish is repeated until the filter is idle, so pending output may exceed one buffer.
  while (!filter_->IsIdle()) {
    std::uint8_t buffer[kBufferSize];
    ByteCursor out{buffer, buffer + kBufferSize};
    filter_->Finish(out);
    target_->Receive(buffer, out.position);
  }
  target_->End();
}
