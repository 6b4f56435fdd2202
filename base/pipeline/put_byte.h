// PutByte: writes one byte into a cursor, or fails when it is full.
#pragma once

#include <cstdint>

#include "base/errors/data_overflow.h"
#include "base/strings/byte_cursor.h"

// Writes the byte at the cursor's position and advances it; a full cursor
// throws DataOverflow and is left unchanged.
inline void PutByte(ByteCursor& out, std::uint8_t byte) {
  if (out.IsFull()) throw DataOverflow();
  *out.position++ = byte;
}
