// FormatString: a format text as the formatter uses it. The key text is the
// text the program states; arguments are bound against it. The effective text
// is what is expanded: the override registered for the key text in the
// process-wide FormatOverrideContext, or the key text itself. Both are views;
// the texts must outlive the FormatString.
#pragma once

#include "base/strings/utext_range.h"

class FormatString {
 public:
  // The key text is the text; the effective text is its override, if any.
  FormatString(const UTextRange<UTF8>& text);
  // The same over a NUL-terminated text; a null pointer gives the empty text.
  FormatString(const char* text);
  // The two texts as given, without an override lookup.
  FormatString(const UTextRange<UTF8>& keyText, const UTextRange<UTF8>& effectiveText) noexcept
      : keyText_(keyText), effectiveText_(effectiveText) {}

  const UTextRange<UTF8>& KeyText() const noexcept { return keyText_; }
  const UTextRange<UTF8>& EffectiveText() const noexcept { return effectiveText_; }

 private:
  UTextRange<UTF8> keyText_;
  UTextRange<UTF8> effectiveText_;
};

// A format string that no override replaces: key text and effective text are
// both the NUL-terminated text (a null pointer gives the empty text).
FormatString FixedFormatString(const char* text) noexcept;
