/*
 * Splits the number by shifts, so the result does not depend on the host's byte order.
 */
#include "base/pipeline/write_uint32_big_endian.h"

#include "base/numerals/overflow_checks.h"

ByteCursor& WriteUInt32BigEndian(ByteCursor& out, std::uint32_t value) {
  // Checked before the first store; 0x01020304 is then stored as 01 02 03 04.
  if (out.Room() < 4) throw DataTooSmall();
  out.position[0] = static_cast<std::uint8_t>(value >> 24);
  out.position[1] = static_cast<std::uint8_t>(value >> 16);
  out.position[2] = static_cast<std::uint8_t>(value >> 8);
  out.position[3] = static_cast<std::uint8_t>(value);
  out.position += 4;
  return out;
}
