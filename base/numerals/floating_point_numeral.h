// Decimal numeral texts to doubles, correctly rounded.
#pragma once

#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

// The text is not a floating-point numeral.
class NotAFloatingPoint : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NotAFloatingPoint")
};

// +infinity for "inf" or "infinity" in any letter case; NotAFloatingPoint
// otherwise.
double InfinityNumeralValue(const UTextRange<UTF8>& text);

// The double nearest to a decimal numeral (ties to even), or a word.
//
// A text holding 'n' or 'N' anywhere is a word: after leading spaces, "-" or
// "+" and then an infinity word (spaces around it allowed) gives -infinity or
// +infinity; otherwise "nan" in any case (spaces around it allowed) gives a
// quiet NaN and anything else must be an infinity word.
//
// Any other text is [sign] digits [. digits] [e|E [sign] digits]: spaces
// (SP) may stand before the sign and anywhere among the digits and are
// skipped; the integer part or the fraction may be empty, but not both; an
// exponent needs a digit. Any other byte throws NotAFloatingPoint. A value
// too large for a double gives infinity, one too small zero, with its sign.
double ParseFloatingPointNumeral(const UTextRange<UTF8>& text);
