#include "base/pipeline/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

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
    heapBegin_ = new std::uint8_t[capacity];
    heapEnd_ = heapBegin_ + capacity;
    storageBegin_ = dataStart_ = write_.position = heapBegin_;
    storageEnd_ = write_.end = heapEnd_;
  }
}

ByteBuffer::~ByteBuffer() { delete[] heapBegin_; }

void ByteBuffer::Reserve(std::size_t n) {
  std::size_t capacity = Capacity();
  if (n <= capacity) return;
  std::size_t doubled =
      capacity <= std::numeric_limits<std::size_t>::max() / 2 ? 2 * capacity : capacity;
  std::size_t grown = std::max(n, doubled);
  auto block = new std::uint8_t[grown];
  std::size_t size = Size();
  if (size != 0) std::memcpy(block, dataStart_, size);
  delete[] heapBegin_;
  heapBegin_ = storageBegin_ = dataStart_ = block;
  heapEnd_ = storageEnd_ = write_.end = block + grown;
  write_.position = block + size;
}

void ByteBuffer::Consume(std::size_t n) {
  std::size_t size = Size();
  if (n > size) RaiseRequirementFailure(__FILE__, __LINE__, "n <= Size()");
  if (n == 0) return;
  std::memmove(dataStart_, dataStart_ + n, size - n);
  write_.position -= n;
}
