#include "base/numerals/floating_point_numeral.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

#include "base/strings/ascii.h"

namespace {

using Range = UTextRange<UTF8>;

Range SkipLeadingSpaces(Range text) {
  const char* p = text.begin();
  while (p != text.end() && *p == ' ') ++p;
  return Range(p, text.end());
}

Range TrimSpaces(Range text) {
  text = SkipLeadingSpaces(text);
  const char* e = text.end();
  while (e != text.begin() && e[-1] == ' ') --e;
  return Range(text.begin(), e);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ContainsDigit(Range text) {
  for (char c : text) {
    if (IsDigit(c)) return true;
  }
  return false;
}

// Leading spaces, then an optional sign; `text` is left at what follows.
bool TakeSign(Range& text) {
  Range rest = SkipLeadingSpaces(text);
  if (!rest.IsEmpty() && (rest[0] == '-' || rest[0] == '+')) {
    text = Range(rest.begin() + 1, rest.end());
    return rest[0] == '-';
  }
  return false;
}

// Exponents beyond this bound give zero or infinity for any mantissa a text
// can hold; clamping keeps the arithmetic exact.
constexpr std::int64_t kExponentLimit = std::int64_t{1} << 59;

// The value of digits and spaces, clamped to kExponentLimit.
std::int64_t ExponentValue(Range text) {
  std::int64_t value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (!IsDigit(c)) throw NotAFloatingPoint();
    if (value < kExponentLimit) value = value * 10 + (c - '0');
    if (value > kExponentLimit) value = kExponentLimit;
  }
  return value;
}

// A decimal value D x 10^exponent, D the significant digits kept. Digits past
// the last one kept only matter as "some were non-zero", which one further
// digit 1 records exactly enough for correct rounding: the decision needs at
// most 768 significant digits.
class DecimalDigits {
 public:
  // Adds the digits of the integer part (before the point) or of the
  // fraction; spaces are skipped, any other byte throws.
  void Add(Range text, bool fraction) {
    for (char c : text) {
      if (c == ' ') continue;
      if (!IsDigit(c)) throw NotAFloatingPoint();
      if (count_ == 0 && c == '0') {
        if (fraction) --exponent_;
      } else if (count_ < kKept) {
        digits_[count_++] = c;
        if (fraction) --exponent_;
      } else {
        if (!fraction) ++exponent_;
        if (c != '0') inexact_ = true;
      }
    }
  }

  void Scale(std::int64_t power) { exponent_ += power; }

  double Value() {
    if (count_ == 0) return 0.0;
    if (inexact_) {
      digits_[count_++] = '1';
      --exponent_;
      inexact_ = false;
    }
    // The value lies in [10^(magnitude - 1), 10^magnitude).
    std::int64_t magnitude = static_cast<std::int64_t>(count_) + exponent_;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (magnitude > 310) return kInfinity;
    if (magnitude < -330) return 0.0;
    char text[kKept + 1 + 24];
    char* p = text;
    for (std::size_t i = 0; i != count_; ++i) *p++ = digits_[i];
    *p++ = 'e';
    p = std::to_chars(p, text + sizeof text, exponent_).ptr;
    double value = 0.0;
    std::from_chars_result result = std::from_chars(text, p, value);
    if (result.ec == std::errc::result_out_of_range) return magnitude > 0 ? kInfinity : 0.0;
    return value;
  }

 private:
  static constexpr std::size_t kKept = 800;
  char digits_[kKept + 1];
  std::size_t count_ = 0;
  std::int64_t exponent_ = 0;
  bool inexact_ = false;
};

double WordValue(Range text) {
  Range rest = SkipLeadingSpaces(text);
  if (!rest.IsEmpty() && rest[0] == '-') {
    return -InfinityNumeralValue(TrimSpaces(Range(rest.begin() + 1, rest.end())));
  }
  if (!rest.IsEmpty() && rest[0] == '+') {
    return InfinityNumeralValue(TrimSpaces(Range(rest.begin() + 1, rest.end())));
  }
  Range word = TrimSpaces(text);
  if (Ascii::EqualIgnoringCase(word, "nan")) return std::numeric_limits<double>::quiet_NaN();
  return InfinityNumeralValue(word);
}

}  // namespace

double InfinityNumeralValue(const UTextRange<UTF8>& text) {
  if (Ascii::EqualIgnoringCase(text, "inf") || Ascii::EqualIgnoringCase(text, "infinity")) {
    return std::numeric_limits<double>::infinity();
  }
  throw NotAFloatingPoint();
}

double ParseFloatingPointNumeral(const UTextRange<UTF8>& text) {
  if (text.Contains('n') || text.Contains('N')) return WordValue(text);

  Range mantissa = text;
  std::int64_t exponent = 0;
  for (const char* p = text.begin(); p != text.end(); ++p) {
    if (*p == 'e' || *p == 'E') {
      mantissa = Range(text.begin(), p);
      Range part(p + 1, text.end());
      if (!ContainsDigit(part)) throw NotAFloatingPoint();
      bool negative = TakeSign(part);
      exponent = ExponentValue(part);
      if (negative) exponent = -exponent;
      break;
    }
  }

  Range integerPart = mantissa;
  Range fraction;
  for (const char* p = mantissa.begin(); p != mantissa.end(); ++p) {
    if (*p == '.') {
      integerPart = Range(mantissa.begin(), p);
      fraction = Range(p + 1, mantissa.end());
      break;
    }
  }
  if (!ContainsDigit(integerPart) && !ContainsDigit(fraction)) throw NotAFloatingPoint();

  bool negative = TakeSign(integerPart);
  DecimalDigits digits;
  digits.Add(integerPart, false);
  digits.Add(fraction, true);
  digits.Scale(exponent);
  double value = digits.Value();
  return negative ? -value : value;
}
