/*
 * Implements the receivers and the reader with empty bodies, and gives each class one shared
 * object through a function-local static, built on the first call to Instance.
 */
#include "base/pipeline/ignore_receivers.h"

void IgnoreDataReceiver::Begin() {}
void IgnoreDataReceiver::Receive(const std::uint8_t*, const std::uint8_t*) {}
void IgnoreDataReceiver::End() {}

IgnoreDataReceiver& IgnoreDataReceiver::Instance() {
  static IgnoreDataReceiver instance;
  return instance;
}

// Returns the base type, so callers can hand it out wherever a DataReceiver& is expected.
DataReceiver& ReturnIgnoreDataReceiver() { return IgnoreDataReceiver::Instance(); }

void EmptyDataReader::Rewind() {}
// Constantly true, so HasMore is false and the inherited ReadFully throws for a non-empty range
// without calling Read.
bool EmptyDataReader::AtEnd() { return true; }
void EmptyDataReader::Read(ByteCursor&) {}

EmptyDataReader& EmptyDataReader::Instance() {
  static EmptyDataReader instance;
  return instance;
}

void IgnoreLineReceiver::Begin(std::uint64_t) {}
void IgnoreLineReceiver::Receive(const char*, const char*) {}
void IgnoreLineReceiver::EndLine(std::uint64_t, std::uint64_t) {}
void IgnoreLineReceiver::End(std::uint64_t) {}

IgnoreLineReceiver& IgnoreLineReceiver::Instance() {
  static IgnoreLineReceiver instance;
  return instance;
}

void IgnoreProgressReceiver::Progress(double) {}
void IgnoreProgressReceiver::Finish() {}

IgnoreProgressReceiver& IgnoreProgressReceiver::Instance() {
  static IgnoreProgressReceiver instance;
  return instance;
}
