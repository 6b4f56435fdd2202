/*
 * Builds the value digit by digit in members, so a numeral may be split between chunks. It is
 * reported once, by Receive at the first foreign byte or by End when the text stops first.
 */
#include "base/languages/floating_point_numeral_lexeme.h"

namespace {

bool IsDigit(std::uint8_t byte) noexcept { return byte >= '0' && byte <= '9'; }

}  // namespace

FloatingPointNumeralLexeme::FloatingPointNumeralLexeme(
    FloatingPointNumeralLexemeAcceptor& acceptor) noexcept
    : acceptor_(&acceptor) {}

void FloatingPointNumeralLexeme::Begin(std::uint64_t) {
  value_ = 0.0;
  fractionScale_ = 1.0;
  inFraction_ = false;
}

void FloatingPointNumeralLexeme::Receive(std::uint64_t, std::uint64_t, ConstByteCursor& cursor) {
  const std::uint8_t*& p = cursor.position;
  if (!inFraction_) {
    // For "12" the value goes from 0 to 1, then to 1 * 10 + 2 = 12.
    for (; p < cursor.end && IsDigit(*p); ++p) value_ = value_ * 10.0 + (*p - '0');
    if (p < cursor.end && *p == '.') {
      fractionScale_ = 1.0;
      inFraction_ = true;
      ++p;
    }
  }
  if (inFraction_) {
    for (; p < cursor.end && IsDigit(*p); ++p) {
      // For "1.25" the scale becomes 0.1 and then 0.01, adding about 0.2 and 0.05.
      fractionScale_ /= 10.0;
      value_ += fractionScale_ * (*p - '0');
    }
  }
  // A byte that does not belong to the numeral ends it.
  if (p < cursor.end) acceptor_->Number(value_);
}

void FloatingPointNumeralLexeme::End(std::uint64_t, std::uint64_t) { acceptor_->Number(value_); }
