// The bytes of a text range as a std::string, for comparisons in tests.
#pragma once

#include <string>

#include "base/strings/utext_range.h"

inline std::string Str(const UTextRange<UTF8>& range) {
  return std::string(range.begin(), range.end());
}
