#include "base/charsets/utf8_validation.h"

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>

CharacterSetResult ValidateUTF8(const UTextRange<UTF8>& text) {
  const char* bytes = text.begin();
  // 64-bit positions: the text may be longer than ICU's 32-bit lengths.
  std::ptrdiff_t length = static_cast<std::ptrdiff_t>(text.Length());
  std::ptrdiff_t position = 0;
  while (position < length) {
    std::ptrdiff_t start = position;
    UChar32 codePoint;
    U8_NEXT(bytes, position, length, codePoint);
    if (codePoint < 0) {
      // U8_NEXT consumes at most four bytes of an ill-formed sequence.
      return CharacterSetResult(ICUResult(U_INVALID_CHAR_FOUND, ""),
                                reinterpret_cast<const std::uint8_t*>(bytes + start),
                                static_cast<std::int8_t>(position - start));
    }
  }
  return CharacterSetResult();
}
