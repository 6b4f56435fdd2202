// A growable array of fixed-size elements whose addresses never change. The
// first segment is a buffer that the owner supplies; each further segment is
// a heap block twice the size of the one before, so growth never moves an
// element. The array holds raw storage: the owner constructs each element in
// the storage that Append returns and destroys it before removing it.
// No lock: the owner serialises access.
#pragma once

#include <cstddef>

class SegmentedArray {
 public:
  static constexpr std::size_t kSegments = 24;

  SegmentedArray() noexcept = default;
  SegmentedArray(const SegmentedArray&) = delete;
  SegmentedArray& operator=(const SegmentedArray&) = delete;
  // Frees the heap segments. Elements still present are not destroyed.
  ~SegmentedArray();

  // Starts an empty array over the owner's buffer [begin, end), which is not
  // empty and holds a whole number of elements of elementSize bytes.
  void Initialize(std::size_t elementSize, void* begin, void* end) noexcept;
  template <std::size_t N>
  void Initialize(std::size_t elementSize, unsigned char (&buffer)[N]) noexcept {
    Initialize(elementSize, buffer, buffer + N);
  }

  // The segment that holds byte position x of the array's byte space:
  // segment k covers [(2^k - 1) * B, (2^(k+1) - 1) * B) for a first segment
  // of B bytes.
  std::size_t SegmentIndex(std::size_t x) const noexcept;

  // Address of element index (below Count()).
  void* At(std::size_t index) const noexcept;

  // Address of a new, uninitialised last element. Allocates the segment it
  // falls in when needed; a failure (no memory, or all segments full)
  // propagates and leaves the array unchanged.
  void* Append(std::size_t elementSize);

  // Drops the last n elements (n up to Count()) and frees the segments beyond
  // those that would hold twice the remaining size.
  void RemoveLast(std::size_t n) noexcept;

  // Drops the last element, as RemoveLast(1), only when it is the one at
  // element; otherwise nothing changes.
  void RemoveLastIf(const void* element) noexcept;

  std::size_t Count() const noexcept { return count_; }
  std::size_t ElementSize() const noexcept { return elementSize_; }
  // Start of segment k, or null when it is not allocated.
  const void* Segment(std::size_t k) const noexcept { return segments_[k]; }

 private:
  unsigned char* Address(std::size_t position) const noexcept;
  void Trim() noexcept;

  // Sizes and positions are kept in size_t: the arithmetic cannot overflow
  // for any array that fits in memory.
  std::size_t elementSize_ = 0;
  std::size_t firstSize_ = 0;
  std::size_t count_ = 0;
  unsigned char* segments_[kSegments] = {};
};
