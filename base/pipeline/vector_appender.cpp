/*
 * Inserts each non-empty chunk at the vector's end, and drops the pointer when the stream ends.
 */
#include "base/pipeline/vector_appender.h"

void VectorAppender::Begin() {}

void VectorAppender::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  if (begin < end) target_->insert(target_->end(), begin, end);
}

void VectorAppender::End() { target_ = nullptr; }
