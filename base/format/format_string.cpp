/*
 * Pairs a stated format text with the text to expand.
 */
#include "base/format/format_string.h"

#include "base/format/format_override_context.h"

// The override is looked up once, here; tables added later do not affect this object.
FormatString::FormatString(const UTextRange<UTF8>& text)
    : keyText_(text), effectiveText_(FormatOverrideContext::Instance().Override(text, text)) {}

FormatString::FormatString(const char* text) : FormatString(UTextRange<UTF8>(text)) {}

FormatString FixedFormatString(const char* text) noexcept {
  UTextRange<UTF8> range(text);
  return FormatString(range, range);
}
