// WriteUInt32BigEndian: writes a 32-bit number into a cursor, most
// significant byte first (network byte order).
#pragma once

#include <cstdint>

#include "base/strings/byte_cursor.h"

// Writes the 4 bytes of value and advances the cursor; with fewer than 4
// bytes of room throws DataTooSmall and writes nothing.
ByteCursor& WriteUInt32BigEndian(ByteCursor& out, std::uint32_t value);
