// CStringText: the UTF-8 range over a NUL-terminated text, its bytes up to
// the NUL (a null pointer gives an empty range).
#pragma once

#include "base/strings/utext_range.h"

class CStringText : public UTextRange<UTF8> {
 public:
  explicit CStringText(const char* text) noexcept : UTextRange<UTF8>(text) {}
};
