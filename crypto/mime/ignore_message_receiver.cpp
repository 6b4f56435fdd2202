/*
 * Swallows a whole entity by answering with the shared ignore receivers and doing nothing on the
 * other events.
 */
#include "crypto/mime/ignore_message_receiver.h"

#include "base/pipeline/ignore_receivers.h"

void IgnoreMessageReceiver::Begin(std::uint64_t) {}

DataReceiver& IgnoreMessageReceiver::HeaderField(std::uint64_t, const char*, const char*) {
  return IgnoreDataReceiver::Instance();
}

void IgnoreMessageReceiver::EndOfField(std::uint64_t) {}

LineReceiver& IgnoreMessageReceiver::EndOfHeaders(std::uint64_t) {
  return IgnoreLineReceiver::Instance();
}

void IgnoreMessageReceiver::End(std::uint64_t) {}

IgnoreMessageReceiver& IgnoreMessageReceiver::Instance() {
  // Built on the first call and then shared; it has no fields of its own.
  static IgnoreMessageReceiver instance;
  return instance;
}
