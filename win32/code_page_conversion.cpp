/*
 * Puts UTF-8 and UTF-16 conversion behind the Win32 code-page signatures. Both directions take the
 * same path: pointers and sizes are checked, then the code page, then the flags, after which the
 * length is resolved and the text is measured or converted. The conversion core reports a status
 * and a count, which Finish turns into the return value or a last error. With several bad
 * arguments, the first failed check decides the error.
 */
#include "win32/code_page_conversion.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "win32/utf_codec.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

bool IsUtf8CodePage(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP ||
         codePage == CP_UTF8;
}

// Compares addresses as integers, since C++ leaves the order of pointers to unrelated objects
// unspecified. The ranges are half-open: buffers that only touch, such as 100 to 110 and 110 to
// 120, do not overlap.
bool Overlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + bBytes && pb < pa + aBytes;
}

// The result of a conversion core as the int a code-page function returns.
int Finish(UtfResult result) {
  switch (result.status) {
    case UtfStatus::Invalid:
      return Fail(ERROR_NO_UNICODE_TRANSLATION);
    case UtfStatus::Overflow:
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    case UtfStatus::Ok:
      break;
  }
  // A count above 2,147,483,647 would not survive the cast to int.
  if (result.written > static_cast<std::size_t>(INT_MAX)) return Fail(ERROR_ARITHMETIC_OVERFLOW);
  return static_cast<int>(result.written);
}

}  // namespace

UINT GetACP() noexcept { return CP_UTF8; }

UINT GetOEMCP() noexcept { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int multiByteLength,
                        LPWSTR wide, int wideCapacity) noexcept {
  if (multiByte == nullptr || multiByteLength == 0 || multiByteLength < -1 || wideCapacity < 0 ||
      (wideCapacity > 0 && wide == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~MB_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
  // With -1 the NUL is counted, so "ab" has length 3 and the output is terminated too. With an
  // explicit length, the output gets a NUL only if the source range holds one.
  const std::size_t length = multiByteLength == -1 ? std::strlen(multiByte) + 1
                                                   : static_cast<std::size_t>(multiByteLength);
  const bool replace = (flags & MB_ERR_INVALID_CHARS) == 0;
  // Measuring only: nothing is written, so there is no overlap to test.
  if (wideCapacity == 0) {
    return Finish(ConvertUtf8ToUtf16(multiByte, length, nullptr, 0, replace));
  }
  const auto capacity = static_cast<std::size_t>(wideCapacity);
  // The capacity counts units, so it is scaled to bytes here.
  if (Overlap(multiByte, length, wide, capacity * sizeof(WCHAR))) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return Finish(ConvertUtf8ToUtf16(multiByte, length, wide, capacity, replace));
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, char* multiByte,
                        int multiByteCapacity, const char* defaultChar,
                        BOOL* usedDefaultChar) noexcept {
  if (wide == nullptr || wideLength == 0 || wideLength < -1 || multiByteCapacity < 0 ||
      (multiByteCapacity > 0 && multiByte == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!IsUtf8CodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER);
  if ((flags & ~WC_ERR_INVALID_CHARS) != 0) return Fail(ERROR_INVALID_FLAGS);
  if (defaultChar != nullptr || usedDefaultChar != nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::size_t length = wideLength == -1 ? std::char_traits<WCHAR>::length(wide) + 1
                                              : static_cast<std::size_t>(wideLength);
  const bool replace = (flags & WC_ERR_INVALID_CHARS) == 0;
  if (multiByteCapacity == 0) {
    return Finish(ConvertUtf16ToUtf8(wide, length, nullptr, 0, replace));
  }
  const auto capacity = static_cast<std::size_t>(multiByteCapacity);
  // Here the source is the side counted in units, so its length is the one scaled.
  if (Overlap(wide, length * sizeof(WCHAR), multiByte, capacity)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return Finish(ConvertUtf16ToUtf8(wide, length, multiByte, capacity, replace));
}

}  // namespace win32
