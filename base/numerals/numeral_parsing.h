// Numeral parsing: decimal digit texts to integers.
//
// The parsers report a status instead of throwing: kNumeralParsed (0),
// kNotANumeral (1: an empty text, or a byte that is not a decimal digit where
// one is needed) or kNumeralTooLarge (2: the value does not fit the target).
// No spaces and no sign are accepted unless a function says so.
#pragma once

#include <cstdint>

#include "base/strings/debuggable_exception.h"
#include "base/strings/text_encodings.h"
#include "base/strings/utext_range.h"

inline constexpr int kNumeralParsed = 0;
inline constexpr int kNotANumeral = 1;
inline constexpr int kNumeralTooLarge = 2;

// The text is not a numeral (status 1).
class NotANumeral : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NotANumeral")
};

// The numeral is too large for its target type (status 2).
class NumeralTooLarge : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NumeralTooLarge")
};

// Decimal digits to 64 bits. At each byte the tenfold of the value so far is
// tested before the byte itself, so a bad byte after a value above
// (2^64 - 1) div 10 gives 2, not 1. On failure out holds no meaningful value.
int ParseUnsignedNumeral64(const UTextRange<UTF8>& text, std::uint64_t& out);

// The 64-bit parse; a value above 2^32 - 1 gives 2. out is written only on
// success.
int ParseUnsignedNumeral(const UTextRange<UTF8>& text, std::uint32_t& out);

// One optional leading "+" or "-", then the 64-bit parse; the range is
// -2^63 to 2^63 - 1. A sign alone gives 1. out is written only on success.
int ParseNumeral64(const UTextRange<UTF8>& text, std::int64_t& out);

// Status 1 throws NotANumeral, 2 throws NumeralTooLarge; anything else returns.
void ThrowNumeralError(int status);

// The value of a 32-bit numeral; throws NotANumeral or NumeralTooLarge.
std::uint32_t UnsignedNumeralValue(const UTextRange<UTF8>& text);

// The value of a 64-bit numeral, or defaultValue on any failure.
std::uint64_t UnsignedNumeralValue64Or(const UTextRange<UTF8>& text, std::uint64_t defaultValue);

// Decimal digits with SP bytes ignored anywhere; 0 for any other byte, for a
// value above 32 bits and for an empty text.
std::uint32_t SpacedUnsignedNumeralValue(const UTextRange<UTF8>& text);

// True, with the value stored, when the text is one or more decimal digits
// whose value fits in 32 bits. An empty text stores 0 and answers false; any
// other failing text leaves out unchanged.
bool ParseDecimalDigits(const UTextRange<UTF8>& text, std::uint32_t& out);
