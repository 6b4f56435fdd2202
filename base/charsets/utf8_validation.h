// Validation of UTF-8 text that arrived as bytes.
#pragma once

#include "base/errors/charset_conversion_result.h"
#include "base/strings/utext_range.h"

// Walks the text code point by code point and reports its first ill-formed
// sequence: an overlong form, a surrogate, a value above U+10FFFF, a stray
// trail byte, a lead byte C0, C1 or F5 to FF, or a sequence cut short. The
// failure has code U_INVALID_CHAR_FOUND (10), no function name, and lists the
// lead byte with the trail bytes read before the sequence proved ill-formed
// (for 41 C3 28 only C3). Well-formed text, noncharacters such as U+FFFE
// included, gives success (code 0, no function name). Never throws for bad
// input.
CharacterSetResult ValidateUTF8(const UTextRange<UTF8>& text);
