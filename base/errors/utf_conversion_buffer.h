// The one-pass conversion that the UTF conversions share: the whole text is
// converted into a buffer with room for the worst case, and the result keeps
// exactly the converted length.
#pragma once

#include <climits>
#include <cstddef>

#include "base/strings/copied_ustring.h"

namespace utf_conversion {

// The system calls take int lengths: a longer text is refused, never cut.
inline bool FitsInInt(std::size_t length) {
  return length <= static_cast<std::size_t>(INT_MAX);
}

// A string of exactly `length` units, inline up to 64.
template <class Encoding>
CopiedUString<Encoding> SizedString(int length) {
  CopiedUString<Encoding> result;
  result.Reset(static_cast<std::size_t>(length), static_cast<std::size_t>(length));
  return result;
}

// The units a conversion can write at most: one UTF-16 unit per byte of
// UTF-8; three bytes of UTF-8 per UTF-16 unit (a pair of units gives four).
inline constexpr std::size_t kMostUnitsPerByte = 1;
inline constexpr std::size_t kMostBytesPerUnit = 3;

// Converts in one pass: `convert` (buffer, capacity) writes the whole text
// into a buffer with room for the worst case and answers the units written,
// or 0 when it failed (it throws, or the caller's `failed` does). The result
// is a string of exactly the converted length, as a sizing pass followed by
// the conversion would have made it: inline up to 64 units, else a heap
// buffer of exactly that length (the worst-case buffer itself when it came
// out full, a copy of its text otherwise).
template <class Encoding, class Convert, class Failed>
CopiedUString<Encoding> ConvertOnce(std::size_t worstCase, Convert convert, Failed failed) {
  auto buffer = SizedString<Encoding>(static_cast<int>(worstCase));
  const int written = convert(buffer.Data(), static_cast<int>(worstCase));
  if (written == 0) {
    failed();
    return CopiedUString<Encoding>();
  }
  const auto length = static_cast<std::size_t>(written);
  if (length == worstCase || buffer.IsInline()) {
    buffer.SetEnd(buffer.begin() + length);
    return buffer;
  }
  return CopiedUString<Encoding>(UTextRange<Encoding>(buffer.begin(), buffer.begin() + length));
}

// Whether the worst case of a conversion fits the int capacity of the system
// call; beyond that the text is measured first.
inline bool WorstCaseFits(std::size_t length, std::size_t unitsPerUnit) {
  return length <= static_cast<std::size_t>(INT_MAX) / unitsPerUnit;
}

}  // namespace utf_conversion
