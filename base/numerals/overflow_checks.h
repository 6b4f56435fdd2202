// Overflow checks for unsigned size arithmetic, and the exceptions of sizes
// that do not fit.
#pragma once

#include <cstdint>

#include "base/strings/debuggable_exception.h"

// An output range is too small for a fixed-size item.
class DataTooSmall : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("DataTooSmall")
};

// A size or count that a format requires exceeds what its target type holds.
class RequiredValueWouldOverflow : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("RequiredValueWouldOverflow")
};

// a + b fits in 32 bits.
constexpr bool AdditionFits(std::uint32_t a, std::uint32_t b) noexcept {
  return static_cast<std::uint32_t>(~a) >= b;
}

// a + b fits in 64 bits.
constexpr bool AdditionFits64(std::uint64_t a, std::uint64_t b) noexcept { return ~a >= b; }

// a * b fits in 32 bits.
constexpr bool MultiplicationFits(std::uint32_t a, std::uint32_t b) noexcept {
  return a == 0 || UINT32_MAX / a >= b;
}

// a * b fits in 64 bits.
constexpr bool MultiplicationFits64(std::uint64_t a, std::uint64_t b) noexcept {
  return a == 0 || UINT64_MAX / a >= b;
}
