/*
 * Copies bytes from a read cursor to a write cursor, limited by both.
 */
#include "base/strings/byte_cursor.h"

#include <cstring>

ByteCursor& FillFrom(ByteCursor& out, ConstByteCursor& in) noexcept {
  std::size_t count = in.Remaining() < out.Room() ? in.Remaining() : out.Room();
  // Default cursors hold null pointers, which memcpy must not receive.
  if (count != 0) {
    std::memcpy(out.position, in.position, count);
    out.position += count;
    in.position += count;
  }
  return out;
}

ConstByteCursor& DrainInto(ConstByteCursor& in, ByteCursor& out) noexcept {
  FillFrom(out, in);
  return in;
}
