/*
 * Computes string lengths and capacities, throwing std::length_error before a size can pass the
 * 32-bit limit.
 */
#include "core/ustring_capacity.h"

#include <algorithm>
#include <stdexcept>

namespace {

[[noreturn]] void ThrowTooLong() {
  throw std::length_error("string length exceeds the 32-bit capacity");
}

}  // namespace

std::size_t ExactUStringCapacity(std::size_t needed) {
  if (needed > kMaxUStringCapacity) ThrowTooLong();
  return std::max(needed, kInlineUStringCapacity);
}

std::size_t GrownUStringCapacity(std::size_t length, std::size_t needed) {
  if (needed > kMaxUStringCapacity) ThrowTooLong();
  // Comparing with half the limit first keeps length * 2 from overflowing; a longer string gets
  // the limit itself. For length 100 and needed 250, the 250 wins over the doubled 200.
  std::size_t doubled = length > kMaxUStringCapacity / 2 ? kMaxUStringCapacity : length * 2;
  return std::min(std::max({doubled, needed, kInlineUStringCapacity}), kMaxUStringCapacity);
}

std::size_t AddUStringLengths(std::size_t length, std::size_t extra) {
  // Subtracting instead of adding keeps the check itself from wrapping, and the first test keeps
  // the subtraction from going below zero.
  if (length > kMaxUStringCapacity || extra > kMaxUStringCapacity - length) ThrowTooLong();
  return length + extra;
}
