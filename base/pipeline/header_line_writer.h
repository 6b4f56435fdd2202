// HeaderLineWriter: a LineReceiver that folds a multi-line header value.
//
// Placed between a LineMaker and a LineFlattener, it passes the line text on
// and follows every line end with one TAB byte, so that each line after the
// first begins with a TAB (a continuation line) and a TAB also follows the
// last line end. Begin and End are not passed on: the value is part of a
// larger stream that its writer begins and ends.
#pragma once

#include <cstdint>

#include "base/pipeline/line_receiver.h"

class HeaderLineWriter : public LineReceiver {
 public:
  HeaderLineWriter() noexcept = default;
  explicit HeaderLineWriter(LineReceiver* target) noexcept : target_(target) {}

  HeaderLineWriter& SetReceiver(LineReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  // Nothing.
  void Begin(std::uint64_t offset) override;
  // The target's Receive of the piece.
  void Receive(const char* begin, const char* end) override;
  // The target's EndLine, then its Receive of one TAB.
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  // Nothing.
  void End(std::uint64_t total) override;

 private:
  LineReceiver* target_ = nullptr;
};
