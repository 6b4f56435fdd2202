// ByteBuffer: a growable byte queue that may start on its owner's storage.
//
// Bytes are appended through the write cursor and removed from the front
// with Consume. The buffer uses the storage it was given until it must grow;
// then it moves to a heap block of at least twice its capacity, which is
// resized as it grows again and freed when it ends. The owner's storage is
// never freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/strings/byte_cursor.h"

class ByteBuffer {
 public:
  // Empty, over the owner's storage [begin, end).
  ByteBuffer(std::uint8_t* storageBegin, std::uint8_t* storageEnd) noexcept;
  // The same, but a capacity beyond the storage gets a heap block of exactly
  // that capacity instead.
  ByteBuffer(std::uint8_t* storageBegin, std::uint8_t* storageEnd, std::size_t capacity);
  ~ByteBuffer();

  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Where appended bytes go: write at its position and advance it, within
  // its end. Reserve and Consume move it.
  ByteCursor& WriteCursor() noexcept { return write_; }

  // The data: [Data(), Data() + Size()).
  const std::uint8_t* Data() const noexcept { return dataStart_; }
  std::size_t Size() const noexcept { return static_cast<std::size_t>(write_.position - dataStart_); }
  std::size_t Capacity() const noexcept {
    return static_cast<std::size_t>(storageEnd_ - storageBegin_);
  }
  // True while the data lives on the owner's storage.
  bool OnOwnerStorage() const noexcept { return heapBegin_ == nullptr; }

  // Ensures a capacity of at least n, keeping the data: nothing when it has
  // that much; otherwise a heap block of the larger of n and twice the
  // capacity becomes the storage.
  void Reserve(std::size_t n);

  // Removes n bytes from the front; the rest moves to the data start. More
  // than the data holds is a caller's fault: a RequirementFailure, and
  // nothing is removed.
  void Consume(std::size_t n);

 private:
  ByteCursor write_;
  std::uint8_t* dataStart_;
  std::uint8_t* heapBegin_ = nullptr;  // null while the owner's storage is used
  std::uint8_t* heapEnd_ = nullptr;
  std::uint8_t* storageBegin_;
  std::uint8_t* storageEnd_;
};
