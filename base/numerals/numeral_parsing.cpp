/*
 * Turns decimal digit texts into integers through one accumulating loop in ParseUnsignedNumeral64,
 * whose result the 32-bit and signed parsers narrow by range checks. The functions that return a
 * value sit on top and turn a failed status into an exception or a default.
 * SpacedUnsignedNumeralValue and ParseDecimalDigits run loops of their own, with a 64-bit
 * accumulator held to 32 bits after each digit.
 */
#include "base/numerals/numeral_parsing.h"

#include "base/numerals/overflow_checks.h"

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

int ParseUnsignedNumeral64(const UTextRange<UTF8>& text, std::uint64_t& out) {
  if (text.IsEmpty()) return kNotANumeral;
  out = 0;
  for (char c : text) {
    // The tenfold is tested before the byte itself.
    if (!MultiplicationFits64(out, 10)) return kNumeralTooLarge;
    out *= 10;
    if (!IsDigit(c)) return kNotANumeral;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // After the tenfold, an out of 18446744073709551610 still takes the digit 5 but not 6.
    if (!AdditionFits64(out, digit)) return kNumeralTooLarge;
    out += digit;
  }
  return kNumeralParsed;
}

int ParseUnsignedNumeral(const UTextRange<UTF8>& text, std::uint32_t& out) {
  std::uint64_t value = 0;
  int status = ParseUnsignedNumeral64(text, value);
  if (status != kNumeralParsed) return status;
  if (value > UINT32_MAX) return kNumeralTooLarge;
  out = static_cast<std::uint32_t>(value);
  return kNumeralParsed;
}

int ParseNumeral64(const UTextRange<UTF8>& text, std::int64_t& out) {
  // This must come before text[0] is read.
  if (text.IsEmpty()) return kNotANumeral;
  constexpr std::uint64_t kLargestMagnitude = std::uint64_t{1} << 63;
  std::uint64_t magnitude = 0;
  if (text[0] == '-') {
    // The unsigned parser takes no sign, so "--5" fails here with kNotANumeral.
    int status = ParseUnsignedNumeral64(UTextRange<UTF8>(text.begin() + 1, text.end()), magnitude);
    if (status != kNumeralParsed) return status;
    if (magnitude > kLargestMagnitude) return kNumeralTooLarge;
    // Negation in unsigned arithmetic; 2^63 becomes -2^63.
    out = static_cast<std::int64_t>(0 - magnitude);
    return kNumeralParsed;
  }
  const char* first = text[0] == '+' ? text.begin() + 1 : text.begin();
  int status = ParseUnsignedNumeral64(UTextRange<UTF8>(first, text.end()), magnitude);
  if (status != kNumeralParsed) return status;
  // The positive side ends one earlier than the negative: 9223372036854775808 is too large here,
  // but fits after "-".
  if (magnitude >= kLargestMagnitude) return kNumeralTooLarge;
  out = static_cast<std::int64_t>(magnitude);
  return kNumeralParsed;
}

void ThrowNumeralError(int status) {
  if (status == kNotANumeral) throw NotANumeral();
  if (status == kNumeralTooLarge) throw NumeralTooLarge();
}

std::uint32_t UnsignedNumeralValue(const UTextRange<UTF8>& text) {
  std::uint32_t value = 0;
  ThrowNumeralError(ParseUnsignedNumeral(text, value));
  return value;
}

std::uint64_t UnsignedNumeralValue64Or(const UTextRange<UTF8>& text, std::uint64_t defaultValue) {
  std::uint64_t value = 0;
  // A failed parse can leave a partial value, which is dropped here in favour of defaultValue.
  return ParseUnsignedNumeral64(text, value) == kNumeralParsed ? value : defaultValue;
}

std::uint32_t SpacedUnsignedNumeralValue(const UTextRange<UTF8>& text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (!IsDigit(c)) return 0;
    // The value is at most 4294967295 before this step, so the result is at most 42949672959 and
    // cannot wrap in 64 bits.
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

bool ParseDecimalDigits(const UTextRange<UTF8>& text, std::uint32_t& out) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  out = static_cast<std::uint32_t>(value);
  return !text.IsEmpty();
}
