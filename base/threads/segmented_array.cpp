#include "base/threads/segmented_array.h"

#include <bit>
#include <cassert>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Bytes in segment k.
std::size_t SegmentSize(std::size_t firstSize, std::size_t k) noexcept {
  return firstSize << k;
}

// Byte position where segment k starts.
std::size_t SegmentStart(std::size_t firstSize, std::size_t k) noexcept {
  return ((std::size_t{1} << k) - 1) * firstSize;
}

}  // namespace

SegmentedArray::~SegmentedArray() {
  for (std::size_t k = 1; k < kSegments; ++k) {
    ::operator delete(segments_[k]);
  }
}

void SegmentedArray::Initialize(std::size_t elementSize, void* begin, void* end) noexcept {
  assert(elementSize != 0 && begin < end);
  elementSize_ = elementSize;
  firstSize_ = static_cast<std::size_t>(static_cast<unsigned char*>(end) -
                                        static_cast<unsigned char*>(begin));
  assert(firstSize_ % elementSize_ == 0);
  count_ = 0;
  segments_[0] = static_cast<unsigned char*>(begin);
  for (std::size_t k = 1; k < kSegments; ++k) {
    segments_[k] = nullptr;
  }
}

std::size_t SegmentedArray::SegmentIndex(std::size_t x) const noexcept {
  // Segment k starts at (2^k - 1) * B, so x / B + 1 lies in [2^k, 2^(k+1)).
  const std::size_t quotient = x / firstSize_;
  if (quotient == std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::digits;  // beyond every segment
  }
  return static_cast<std::size_t>(std::bit_width(quotient + 1)) - 1;
}

unsigned char* SegmentedArray::Address(std::size_t position) const noexcept {
  const std::size_t k = SegmentIndex(position);
  return segments_[k] + (position - SegmentStart(firstSize_, k));
}

void* SegmentedArray::At(std::size_t index) const noexcept {
  assert(index < count_);
  return Address(index * elementSize_);
}

void* SegmentedArray::Append(std::size_t elementSize) {
  assert(elementSize == elementSize_);
  (void)elementSize;
  const std::size_t position = count_ * elementSize_;
  const std::size_t k = SegmentIndex(position);
  if (k >= kSegments) {
    throw std::length_error("SegmentedArray is full");
  }
  if (segments_[k] == nullptr) {
    segments_[k] = static_cast<unsigned char*>(::operator new(SegmentSize(firstSize_, k)));
  }
  ++count_;
  return segments_[k] + (position - SegmentStart(firstSize_, k));
}

void SegmentedArray::RemoveLast(std::size_t n) noexcept {
  assert(n <= count_);
  count_ -= n;
  Trim();
}

void SegmentedArray::RemoveLastIf(const void* element) noexcept {
  if (count_ == 0 || At(count_ - 1) != element) {
    return;
  }
  --count_;
  Trim();
}

void SegmentedArray::Trim() noexcept {
  // Keeps the segments that would hold twice the remaining size, so that an
  // array going up and down around a segment border does not allocate and
  // free the same segment over and over.
  const std::size_t size = count_ * elementSize_;
  if (size > std::numeric_limits<std::size_t>::max() / 2) {
    return;
  }
  for (std::size_t j = SegmentIndex(2 * size) + 1; j < kSegments; ++j) {
    if (segments_[j] == nullptr) {
      break;
    }
    ::operator delete(segments_[j]);
    segments_[j] = nullptr;
  }
}
