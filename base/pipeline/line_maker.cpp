#include "base/pipeline/line_maker.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::uint8_t kCR = 0x0D;
constexpr std::uint8_t kLF = 0x0A;

// The first CR or LF in [begin, end), or end. memchr scans fast; searching a
// growing window for LF first and then for CR only before the LF found keeps
// the work proportional to the bytes up to the terminator, whichever kind
// comes first.
const std::uint8_t* FindTerminator(const std::uint8_t* begin, const std::uint8_t* end) {
  std::size_t window = 64;
  while (begin < end) {
    std::size_t length = std::min(window, static_cast<std::size_t>(end - begin));
    auto lf = static_cast<const std::uint8_t*>(std::memchr(begin, kLF, length));
    std::size_t before = lf != nullptr ? static_cast<std::size_t>(lf - begin) : length;
    auto cr = static_cast<const std::uint8_t*>(std::memchr(begin, kCR, before));
    if (cr != nullptr) return cr;
    if (lf != nullptr) return lf;
    begin += length;
    if (window < 65536) window *= 2;
  }
  return end;
}

}  // namespace

void LineMaker::Begin() {
  pending_ = 0;
  offset_ = 0;
  target_->Begin(0);
}

void LineMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  const std::uint8_t* position = begin;
  while (position < end) {
    if (pending_ != 0) {
      std::uint64_t length = pending_ == kCR && *position == kLF ? 2 : 1;
      pending_ = 0;
      target_->EndLine(offset_, offset_ + length);
      if (length == 2) ++position;
      offset_ += length;
      continue;
    }
    const std::uint8_t* terminator = FindTerminator(position, end);
    if (terminator != position) {
      target_->Receive(reinterpret_cast<const char*>(position),
                       reinterpret_cast<const char*>(terminator));
      offset_ += static_cast<std::uint64_t>(terminator - position);
    }
    if (terminator == end) return;
    pending_ = *terminator;
    position = terminator + 1;
  }
}

void LineMaker::End() {
  if (pending_ != 0) {
    pending_ = 0;
    target_->EndLine(offset_, offset_ + 1);
    offset_ += 1;
  }
  target_->End(offset_);
}
