// US-ASCII byte classes, case folding and hexadecimal digits.
//
// Everything here works on bytes: only the US-ASCII letters A-Z and a-z have
// case, and bytes from 0x80 up are never folded. None of these operations
// fails on any input.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/strings/byte_cursor.h"
#include "base/strings/byte_set.h"
#include "base/strings/utext_range.h"

namespace Ascii {

// Character classes: process-wide constant sets.
const ByteSet& Controls();        // 0x00-0x1F and 0x7F
const ByteSet& Whitespace();      // TAB, LF, CR, SP (not FF, not VT)
const ByteSet& Blanks();          // TAB, SP
const ByteSet& Letters();         // A-Z, a-z
const ByteSet& Digits();          // 0-9
const ByteSet& HexDigits();       // 0-9, A-F, a-f
const ByteSet& WordCharacters();  // 0-9, A-Z, "_", a-z

// The controls other than TAB, LF and CR.
extern const ByteSet NonWhitespaceControls;

namespace detail {
constexpr std::array<std::uint8_t, 256> MakeCaseTable(std::uint8_t first, std::uint8_t last,
                                                      int shift) {
  std::array<std::uint8_t, 256> table{};
  for (unsigned byte = 0; byte != 256; ++byte) {
    bool folded = byte >= first && byte <= last;
    table[byte] = static_cast<std::uint8_t>(folded ? static_cast<int>(byte) + shift
                                                   : static_cast<int>(byte));
  }
  return table;
}
}  // namespace detail

// Maps A-Z to a-z and every other byte to itself.
inline constexpr std::array<std::uint8_t, 256> kCaseLoweringTable =
    detail::MakeCaseTable('A', 'Z', 'a' - 'A');
// Maps a-z to A-Z and every other byte to itself.
inline constexpr std::array<std::uint8_t, 256> kCaseRaisingTable =
    detail::MakeCaseTable('a', 'z', 'A' - 'a');

constexpr std::uint8_t LowerByte(std::uint8_t byte) noexcept { return kCaseLoweringTable[byte]; }
constexpr std::uint8_t RaiseByte(std::uint8_t byte) noexcept { return kCaseRaisingTable[byte]; }

// Three-way comparison with both sides lowered. At the first differing byte
// the answer is (lowered byte of a) - (lowered byte of b), the bytes read as
// unsigned values; without a difference 1 when a is longer, -1 when b is
// longer, 0 for equal lengths.
int CompareIgnoringCase(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept;

// Same length and equal bytes after lowering.
bool EqualIgnoringCase(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept;

// Copies bytes lowered while the input has a byte and the output has room,
// advancing both; unread input stays in `in`.
void LowerCase(ConstByteCursor& in, ByteCursor& out) noexcept;

// A copy of the bytes with a-z raised to A-Z.
std::string UpperCaseString(const UTextRange<UTF8>& text);

// The lower-case hexadecimal digit of a value 0-15.
constexpr char HexDigitCharacter(unsigned value) noexcept {
  return static_cast<char>(value < 10 ? value + 48 : value + 87);
}

// The value of a hexadecimal digit of either case. No validation: test the
// byte with HexDigits() first.
constexpr int HexDigitValue(char c) noexcept {
  unsigned byte = static_cast<std::uint8_t>(c);
  return byte <= '9' ? static_cast<int>(byte) - 48 : static_cast<int>(byte | 0x20u) - 87;
}

}  // namespace Ascii

// Exact byte equality: the same length and the same bytes; two empty ranges
// are equal.
bool EqualRanges(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept;
