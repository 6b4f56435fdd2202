// Capacity rules of the owning strings: a 64-unit buffer inside the object,
// heap buffers above it, geometric growth, and a 32-bit capacity. The
// arithmetic is done in size_t, so nothing wraps on a 64-bit build; a text
// that would need more than the 32-bit capacity raises std::length_error.
#pragma once

#include <cstddef>
#include <cstdint>

// Units held inside the string object itself.
inline constexpr std::size_t kInlineUStringCapacity = 64;

// The largest capacity a string can have: its capacity is a 32-bit count.
inline constexpr std::size_t kMaxUStringCapacity = UINT32_MAX;

// Throws std::length_error: a text would exceed kMaxUStringCapacity.
[[noreturn]] void ThrowUStringTooLong();

// The capacity of an exact buffer for `needed` units: max(needed, 64).
// Throws std::length_error when needed exceeds kMaxUStringCapacity.
inline std::size_t ExactUStringCapacity(std::size_t needed) {
  if (needed > kMaxUStringCapacity) ThrowUStringTooLong();
  return needed > kInlineUStringCapacity ? needed : kInlineUStringCapacity;
}

// The capacity after growing a text of `length` units to hold `needed`
// units: max(2 x length, needed, 64), limited to kMaxUStringCapacity.
// Throws std::length_error when needed exceeds kMaxUStringCapacity.
inline std::size_t GrownUStringCapacity(std::size_t length, std::size_t needed) {
  if (needed > kMaxUStringCapacity) ThrowUStringTooLong();
  std::size_t capacity = length > kMaxUStringCapacity / 2 ? kMaxUStringCapacity : length * 2;
  if (capacity < needed) capacity = needed;
  return capacity > kInlineUStringCapacity ? capacity : kInlineUStringCapacity;
}

// `length + extra`, or std::length_error when the sum exceeds
// kMaxUStringCapacity.
inline std::size_t AddUStringLengths(std::size_t length, std::size_t extra) {
  if (length > kMaxUStringCapacity || extra > kMaxUStringCapacity - length) ThrowUStringTooLong();
  return length + extra;
}
