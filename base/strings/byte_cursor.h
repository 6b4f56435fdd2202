// Byte cursors: the ranges that filters, readers and writers advance.
//
// A ByteCursor is a writable range being filled: writers store at position
// and advance it; it is full when position equals end. A ConstByteCursor is a
// read-only range being consumed: readers advance position; it is exhausted
// when position is not below end. Both are plain structures.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteCursor {
  std::uint8_t* position = nullptr;
  std::uint8_t* end = nullptr;

  // Bytes that can still be written (0 for a reversed range).
  std::size_t Room() const noexcept {
    return position < end ? static_cast<std::size_t>(end - position) : 0;
  }
  bool IsFull() const noexcept { return !(position < end); }
};

struct ConstByteCursor {
  const std::uint8_t* position = nullptr;
  const std::uint8_t* end = nullptr;

  // Bytes not yet consumed (0 for a reversed range).
  std::size_t Remaining() const noexcept {
    return position < end ? static_cast<std::size_t>(end - position) : 0;
  }
  bool IsExhausted() const noexcept { return !(position < end); }
};

// Copies as many bytes as both cursors allow (the smaller of the bytes left in
// `in` and the room in `out`), advancing both. Returns `out`.
ByteCursor& FillFrom(ByteCursor& out, ConstByteCursor& in) noexcept;

// The same copy seen from the input side. Returns `in`.
ConstByteCursor& DrainInto(ConstByteCursor& in, ByteCursor& out) noexcept;
