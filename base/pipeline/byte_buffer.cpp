/*
 * Keeps the queued bytes at the front of one contiguous block, either the owner's storage or a
 * malloc block. Appending goes through write_, whose end must match storageEnd_, so growth updates
 * both together. Reserve can replace the block and Consume shifts its contents, so pointers into
 * the data must be fetched again after either.
 */
#include "base/pipeline/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/log/requirement_failure.h"

ByteBuffer::ByteBuffer(std::uint8_t* storageBegin, std::uint8_t* storageEnd) noexcept
    : write_{storageBegin, storageEnd},
      dataStart_(storageBegin),
      storageBegin_(storageBegin),
      storageEnd_(storageEnd) {}

ByteBuffer::ByteBuffer(std::uint8_t* storageBegin, std::uint8_t* storageEnd,
                       std::size_t capacity)
    : ByteBuffer(storageBegin, storageEnd) {
  if (capacity > Capacity()) {
    heapBegin_ = static_cast<std::uint8_t*>(std::malloc(capacity));
    if (heapBegin_ == nullptr) throw std::bad_alloc();
    heapEnd_ = heapBegin_ + capacity;
    storageBegin_ = dataStart_ = write_.position = heapBegin_;
    storageEnd_ = write_.end = heapEnd_;
  }
}

// Freeing null does nothing, so a buffer still on the owner's storage needs no test.
ByteBuffer::~ByteBuffer() { std::free(heapBegin_); }

void ByteBuffer::Reserve(std::size_t n) {
  std::size_t capacity = Capacity();
  if (n <= capacity) return;
  // If doubling would wrap, capacity stands in and the max below picks n. Otherwise, from a
  // capacity of 100, an n of 150 grows to 200 and an n of 300 to 300.
  std::size_t doubled =
      capacity <= std::numeric_limits<std::size_t>::max() / 2 ? 2 * capacity : capacity;
  std::size_t grown = std::max(n, doubled);
  std::size_t size = Size();
  std::uint8_t* block;
  if (heapBegin_ != nullptr) {
    // The data starts at the block's start (Consume keeps it there), so the
    // block can be resized in place: a large one is remapped, not copied,
    // and the old and new blocks are never both held.
    block = static_cast<std::uint8_t*>(std::realloc(heapBegin_, grown));
    // A failed realloc keeps the old block, and no member has changed yet, so the buffer stays
    // usable after the throw.
    if (block == nullptr) throw std::bad_alloc();
  } else {
    block = static_cast<std::uint8_t*>(std::malloc(grown));
    if (block == nullptr) throw std::bad_alloc();
    if (size != 0) std::memcpy(block, dataStart_, size);
  }
  heapBegin_ = storageBegin_ = dataStart_ = block;
  heapEnd_ = storageEnd_ = write_.end = block + grown;
  write_.position = block + size;
}

void ByteBuffer::Consume(std::size_t n) {
  std::size_t size = Size();
  if (n > size) RaiseRequirementFailure(__FILE__, __LINE__, "n <= Size()");
  if (n == 0) return;
  // The two ranges can overlap, which memcpy does not allow.
  std::memmove(dataStart_, dataStart_ + n, size - n);
  write_.position -= n;
}
