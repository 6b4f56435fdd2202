/*
 * Forwards text and line ends to the target, adding a TAB after each end.
 */
#include "base/pipeline/header_line_writer.h"

void HeaderLineWriter::Begin(std::uint64_t) {}

void HeaderLineWriter::Receive(const char* begin, const char* end) {
  target_->Receive(begin, end);
}

void HeaderLineWriter::EndLine(std::uint64_t from, std::uint64_t to) {
  static constexpr char kTab = '\t';
  // The line end goes first, so the TAB opens the following line.
  target_->EndLine(from, to);
  target_->Receive(&kTab, &kTab + 1);
}

void HeaderLineWriter::End(std::uint64_t) {}
