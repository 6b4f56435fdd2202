/*
 * Lets successive chunks advance the caller's own cursor through the filter; End drops both
 * pointers, so Attach is needed again before the next stream's data.
 */
#include "base/pipeline/buffer_filler.h"

void BufferFiller::Begin() {
  if (buffer_ != nullptr) buffer_->position = buffer_->start;
}

void BufferFiller::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  if (buffer_ == nullptr || filter_ == nullptr) throw NullBufferFiller();
  filter_->FilterRange(begin, end, *buffer_);
}

void BufferFiller::End() {
  buffer_ = nullptr;
  filter_ = nullptr;
}
