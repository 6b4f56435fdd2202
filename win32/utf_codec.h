// UTF-8 <-> UTF-16 conversion used inside the substitute layer. Strict by
// default; the conversion core can also replace every maximal subpart of an
// ill-formed sequence (and every lone surrogate) by U+FFFD, as the Unicode
// Standard recommends and Windows does.
#pragma once

#include <cstddef>
#include <string>

namespace win32 {

// Both convert the whole input; false (out unspecified) on ill-formed input.
bool Utf8ToUtf16(const char* text, std::size_t length, std::u16string& out);
bool Utf16ToUtf8(const char16_t* text, std::size_t length, std::string& out);

enum class UtfStatus {
  Ok,
  Invalid,   // ill-formed input, only when not replacing
  Overflow,  // the output does not fit in capacity
};

struct UtfResult {
  UtfStatus status;
  // Units written (or, when out is null, needed for the whole input). On
  // Invalid or Overflow the units written before the stop.
  std::size_t written;
};

// The conversion core. With out null it only counts (capacity is ignored).
// With replace, ill-formed input becomes U+FFFD and never fails.
UtfResult ConvertUtf8ToUtf16(const char* in, std::size_t length, char16_t* out,
                             std::size_t capacity, bool replace) noexcept;
UtfResult ConvertUtf16ToUtf8(const char16_t* in, std::size_t length, char* out,
                             std::size_t capacity, bool replace) noexcept;

}  // namespace win32
