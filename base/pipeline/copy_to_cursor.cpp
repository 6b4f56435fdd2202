/*
 * Clamps a copy to the cursor's room, so 10 bytes offered to 4 bytes of room store the first 4.
 */
#include "base/pipeline/copy_to_cursor.h"

#include <cstring>
#include <functional>

ByteCursor& CopyToCursor(ByteCursor& out, const std::uint8_t* begin, const std::uint8_t* end) noexcept {
  // std::less orders pointers even where the built-in comparison leaves the result unspecified.
  std::size_t count =
      std::less<const std::uint8_t*>()(begin, end) ? static_cast<std::size_t>(end - begin) : 0;
  if (count > out.Room()) count = out.Room();
  if (count != 0) {
    std::memcpy(out.position, begin, count);
    out.position += count;
  }
  return out;
}
