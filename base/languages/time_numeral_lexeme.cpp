/*
 * Accumulates a run of decimal digits, possibly over several Receive calls, and reports it once by
 * its length, when another byte or the end of the text closes it.
 */
#include "base/languages/time_numeral_lexeme.h"

namespace {

constexpr std::uint32_t kLongCount = 5;

}  // namespace

TimeNumeralLexeme::TimeNumeralLexeme(TimeNumeralLexemeAcceptor& acceptor) noexcept
    : acceptor_(&acceptor) {}

void TimeNumeralLexeme::Begin(std::uint64_t) {
  value_ = 0;
  count_ = 0;
}

void TimeNumeralLexeme::Receive(std::uint64_t, std::uint64_t, ConstByteCursor& cursor) {
  const std::uint8_t*& p = cursor.position;
  for (; p < cursor.end && *p >= '0' && *p <= '9'; ++p) {
    // Digits past the fifth are consumed but not counted: 1234567 stops at count 5 and value
    // 12,345, then reports a long numeral.
    if (count_ < kLongCount) {
      ++count_;
      value_ = value_ * 10 + static_cast<std::uint32_t>(*p - '0');
    }
  }
  // A chunk that ends in digits reports nothing yet, as the next may continue the numeral.
  if (p < cursor.end) Report();
}

void TimeNumeralLexeme::End(std::uint64_t, std::uint64_t) { Report(); }

void TimeNumeralLexeme::Report() {
  switch (count_) {
    case 1:
      acceptor_->OneDigit(value_);
      break;
    case 2:
      acceptor_->TwoDigits(value_);
      break;
    case 3:
      acceptor_->ThreeDigits(value_);
      break;
    case 4:
      acceptor_->FourDigits(value_);
      break;
    default:
      acceptor_->LongNumeral();
      break;
  }
}
