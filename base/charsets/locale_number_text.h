// Number texts in the user's locale: digit grouping and decimal separator as
// the user's number format says, for numbers shown to a person (line numbers
// of requirement failures, port numbers).
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"

// The number given by the ASCII digits [begin, end) (with an optional "-"
// and "."), formatted in the user locale with `decimals` decimals. When the
// locale's format cannot be had or does not take the number, the digits come
// back as they are. Throws InvalidTextEncoding for a byte outside US-ASCII,
// NotANumeral when the locale's leading-zero or negative-number item is not a
// numeral, WindowsCharacterSetResult when the formatted text is not valid
// UTF-16.
CopiedUString<UTF8> LocaleNumberText(const char* begin, const char* end, int decimals);

// The value with the user locale's digit grouping and no decimals.
CopiedUString<UTF8> LocaleIntegerText(std::uint64_t value);
