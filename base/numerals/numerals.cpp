#include "base/numerals/numerals.h"

#include <iterator>

#include "base/strings/ascii.h"
#include "base/strings/join_ranges.h"

namespace {

// Writes the digits of value in the given base from the least significant
// end of a buffer of Capacity bytes, at least minDigits of them, and returns
// them as a ConstData<Capacity>. More digits than the capacity throws
// ConstDataCapacityExceeded before anything is written past the buffer.
template <std::size_t Capacity>
ConstData<Capacity> Digits(std::uint64_t value, unsigned minDigits, unsigned base) {
  std::uint8_t buffer[Capacity];
  std::uint8_t* end = buffer + Capacity;
  std::uint8_t* first = end;
  unsigned written = 0;
  while (value != 0 || written < minDigits) {
    if (first == buffer) throw ConstDataCapacityExceeded();
    *--first = static_cast<std::uint8_t>(Ascii::HexDigitCharacter(static_cast<unsigned>(value % base)));
    value /= base;
    ++written;
  }
  return ConstData<Capacity>(first, end);
}

// The bytes of a shorter ConstData in a longer (or equal) one; throws
// ConstDataCapacityExceeded when they do not fit.
template <std::size_t To, std::size_t From>
ConstData<To> Copy(const ConstData<From>& from) {
  return ConstData<To>(from.begin(), from.end());
}

}  // namespace

ConstData<20> UnsignedDecimalNumeral64(std::uint64_t value, unsigned minDigits) {
  return Digits<20>(value, minDigits, 10);
}

ConstData<10> UnsignedDecimalNumeral(std::uint32_t value, unsigned minDigits) {
  return Copy<10>(UnsignedDecimalNumeral64(value, minDigits));
}

ConstData<8> HexadecimalNumeral(std::uint32_t value, unsigned minDigits) {
  return Copy<8>(Digits<16>(value, minDigits, 16));
}

ConstData<21> DecimalNumeral64(std::int64_t value, unsigned minDigits) {
  if (value >= 0) return Copy<21>(UnsignedDecimalNumeral64(static_cast<std::uint64_t>(value), minDigits));
  // Two's complement negation in unsigned arithmetic: -2^63 has the
  // magnitude 2^63.
  std::uint64_t magnitude = 0 - static_cast<std::uint64_t>(value);
  ConstData<20> digits = UnsignedDecimalNumeral64(magnitude, minDigits);
  const UTextRange<UTF8> pieces[] = {UTextRange<UTF8>("-"), digits.Text()};
  if (TotalLength(std::begin(pieces), std::end(pieces)) > 21) throw ConstDataCapacityExceeded();
  std::uint8_t buffer[21];
  ByteCursor rest = JoinRanges(ByteCursor{buffer, buffer + sizeof buffer}, std::begin(pieces),
                               std::end(pieces));
  return ConstData<21>(buffer, rest.position);
}
