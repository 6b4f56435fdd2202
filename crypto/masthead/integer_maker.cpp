/*
 * Builds a decimal number byte by byte, keeping its state between Receive calls so that a value
 * may arrive in pieces; Begin clears that state and End stores a valid result.
 */
#include "crypto/masthead/integer_maker.h"

void IntegerMaker::Begin() {
  value_ = 0;
  digitsSeen_ = false;
  error_ = false;
}

void IntegerMaker::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  for (const std::uint8_t* p = begin; p != end && !error_; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    if (*p < '0' || *p > '9') {
      error_ = true;
      break;
    }
    std::uint32_t digit = *p - '0';
    // Tested before multiplying, so the value cannot wrap: after 429496729 a digit 5 passes,
    // giving 4294967295, and a 6 is refused.
    if (value_ > (UINT32_MAX - digit) / 10) {
      error_ = true;
      break;
    }
    value_ = value_ * 10 + digit;
    digitsSeen_ = true;
  }
}

void IntegerMaker::End() {
  if (target_ != nullptr && IsValid()) *target_ = static_cast<std::int32_t>(value_);
}
