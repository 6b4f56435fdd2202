// CopyToCursor: the bounded copy of a byte range into a cursor.
#pragma once

#include <cstdint>

#include "base/strings/byte_cursor.h"

// Copies the bytes [begin, end) to out's position, as many as out has room
// for, and advances out past them. Bytes that do not fit are dropped without
// an error; a reversed or empty range copies nothing. Returns out.
ByteCursor& CopyToCursor(ByteCursor& out, const std::uint8_t* begin, const std::uint8_t* end) noexcept;
