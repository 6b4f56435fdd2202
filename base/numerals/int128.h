// Int128 and UInt128: 128-bit integer values made from hexadecimal text.
// They are plain values to hold and copy; they offer no arithmetic and no
// comparison.
//
// A text is read as at most 32 hexadecimal digits: a longer text keeps its
// last 32 characters, a shorter one counts as padded with "0" in front. The
// first 16 digits give the high half, the last 16 the low half. Within a half,
// reading stops at the first character that is not a hexadecimal digit (the
// half is then the value of the digits before it; 0 when there are none).
#pragma once

#include <cstdint>
#include <string_view>

namespace int128_detail {

constexpr int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The two halves of the magnitude a text (without its sign) names.
struct Halves {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

constexpr std::uint64_t ReadHalf(std::string_view digits) noexcept {
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

constexpr Halves ReadMagnitude(std::string_view text) noexcept {
  if (text.size() > 32) text.remove_prefix(text.size() - 32);
  // Leading "0" padding adds nothing to the value: the high half is what
  // lies before the last 16 characters, the low half the last 16.
  const std::size_t split = text.size() > 16 ? text.size() - 16 : 0;
  Halves halves;
  halves.high = ReadHalf(text.substr(0, split));
  halves.low = ReadHalf(text.substr(split));
  return halves;
}

constexpr std::string_view TextOf(const char* text) noexcept {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace int128_detail

// Sign and magnitude: the value is high * 2^64 + low, negated when negative.
struct Int128 {
  bool negative = false;
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  constexpr Int128() noexcept = default;
  // FromHex of a NUL-terminated text (null: zero).
  constexpr explicit Int128(const char* text) noexcept : Int128(FromHex(int128_detail::TextOf(text))) {}

  // A leading "-" (only one) makes the value negative; the rest is read as
  // hexadecimal digits as described above. The empty text is zero.
  static constexpr Int128 FromHex(std::string_view text) noexcept {
    Int128 value;
    if (!text.empty() && text.front() == '-') {
      value.negative = true;
      text.remove_prefix(1);
    }
    const int128_detail::Halves halves = int128_detail::ReadMagnitude(text);
    value.high = halves.high;
    value.low = halves.low;
    return value;
  }
};

// The value high * 2^64 + low.
struct UInt128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  constexpr UInt128() noexcept = default;
  // FromHex of a NUL-terminated text (null: zero).
  constexpr explicit UInt128(const char* text) noexcept : UInt128(FromHex(int128_detail::TextOf(text))) {}

  // As Int128::FromHex; a leading "-" is dropped and changes nothing.
  static constexpr UInt128 FromHex(std::string_view text) noexcept {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const int128_detail::Halves halves = int128_detail::ReadMagnitude(text);
    UInt128 value;
    value.high = halves.high;
    value.low = halves.low;
    return value;
  }
};

// The limits of the two types. Every source file that includes this header
// has its own copies.
constexpr Int128 Int128Maximum("7fffffffffffffffffffffffffffffff");
constexpr UInt128 UInt128Maximum("ffffffffffffffffffffffffffffffff");
constexpr Int128 Int128Minimum("-80000000000000000000000000000000");
