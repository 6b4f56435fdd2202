// Numeral texts: integers written as decimal or hexadecimal digits.
//
// The digit arithmetic is our own (no run-time formatting, no locale), and the
// results are fixed-capacity values, so formatting a number allocates
// nothing. minDigits is the least number of digits: shorter results are
// padded on the left with "0", and 0 with minDigits 0 is the empty text. A
// minDigits beyond a result's capacity throws ConstDataCapacityExceeded.
#pragma once

#include <cstdint>

#include "base/strings/const_data.h"

// The decimal digits of value; at most 20.
ConstData<20> UnsignedDecimalNumeral64(std::uint64_t value, unsigned minDigits);

// The decimal digits of value; at most 10.
ConstData<10> UnsignedDecimalNumeral(std::uint32_t value, unsigned minDigits);

// The hexadecimal digits of value in lower case; at most 8.
ConstData<8> HexadecimalNumeral(std::uint32_t value, unsigned minDigits);

// "-" and the digits of the magnitude for a negative value (minDigits counts
// the digits, not the sign), else the digits; at most 21 characters.
ConstData<21> DecimalNumeral64(std::int64_t value, unsigned minDigits);
