/*
 * Clears the string at Begin and appends each chunk to it.
 */
#include "base/pipeline/string_receiver.h"

void StringReceiver::Begin() { target_->clear(); }

void StringReceiver::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  // An empty range, even of null pointers, appends nothing.
  if (begin < end) target_->append(reinterpret_cast<const char*>(begin), end - begin);
}

void StringReceiver::End() {}
