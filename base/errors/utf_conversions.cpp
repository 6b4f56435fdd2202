/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, with UTF-16 as the middle step
 * between the other two. Two helpers, one per direction, take the code page as an argument; the
 * public conversions choose it, chain two conversions or repackage the result. The helpers pass no
 * flags, so the system replaces bad input instead of failing. Their system calls go through the
 * two wrappers at the end, which turn a failure into a Windows::Error, so the helpers pass
 * ConvertOnce an empty failure handler.
 */
#include "base/errors/utf_conversions.h"

#include <cstddef>

#include "base/errors/utf_conversion_buffer.h"
#include "base/errors/windows_error.h"
#include "win32/code_page_conversion.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

using utf_conversion::ConvertOnce;
using utf_conversion::FitsInInt;
using utf_conversion::kMostBytesPerUnit;
using utf_conversion::kMostUnitsPerByte;
using utf_conversion::SizedString;
using utf_conversion::WorstCaseFits;

namespace {

// Must run before a length is narrowed: a size above INT_MAX could turn negative in the cast, and
// the system calls take -1 to mean a NUL-terminated source.
int CheckedLength(std::size_t length) {
  if (!FitsInInt(length)) throw Windows::Error(win32::ERROR_ARITHMETIC_OVERFLOW);
  return static_cast<int>(length);
}

CopiedUString<UTF16> MultiByteToUTF16(win32::UINT codePage, const UTextRange<UTF8>& text) {
  if (text.IsEmpty()) return CopiedUString<UTF16>();
  int length = CheckedLength(text.Length());
  // WideCharsFromMultiByte throws on a failure; a 0 it returns (with no
  // error set) gives the empty text.
  return ConvertOnce<UTF16>(
      text.Length() * kMostUnitsPerByte,
      [&](char16_t* buffer, int capacity) {
        return WideCharsFromMultiByte(codePage, 0, text.begin(), length, buffer, capacity);
      },
      [] {});
}

CopiedUString<UTF8> UTF16ToMultiByte(win32::UINT codePage, const UTextRange<UTF16>& text) {
  if (text.IsEmpty()) return CopiedUString<UTF8>();
  int length = CheckedLength(text.Length());
  // Serves the one-pass path and both passes of the measured one: with a null buffer and capacity
  // 0 the system only answers the size needed.
  auto convert = [&](char* buffer, int capacity) {
    return MultiByteFromWideChars(codePage, 0, text.begin(), length, buffer, capacity, nullptr,
                                  nullptr);
  };
  // Three bytes per unit stay within an int up to 715827882 units. The worst case of a longer text
  // could not be passed as a capacity, so that text is measured first and converted into a buffer
  // of the measured size.
  if (WorstCaseFits(text.Length(), kMostBytesPerUnit)) {
    return ConvertOnce<UTF8>(text.Length() * kMostBytesPerUnit, convert, [] {});
  }
  int size = convert(nullptr, 0);
  auto result = SizedString<UTF8>(size);
  // A 0 gets here only when the call failed without setting a last error; the wrapper throws
  // otherwise.
  if (size == 0) return result;
  result.SetEnd(result.begin() + convert(result.Data(), size));
  return result;
}

}  // namespace

CopiedUString<UTF16> UTF8ToUTF16(const UTextRange<UTF8>& text) {
  return MultiByteToUTF16(win32::CP_UTF8, text);
}

CopiedUString<UTF8> UTF16ToUTF8(const UTextRange<UTF16>& text) {
  return UTF16ToMultiByte(win32::CP_UTF8, text);
}

CopiedUString<UTF16> AnsiToUTF16(const UTextRange<UTF8>& text) {
  return MultiByteToUTF16(win32::CP_ACP, text);
}

CopiedUString<UTF8> UTF16ToAnsi(const UTextRange<UTF16>& text) {
  return UTF16ToMultiByte(win32::CP_ACP, text);
}

CopiedUString<UTF8> AnsiToUTF8(const char* begin, const char* end) {
  return UTF16ToUTF8(AnsiToUTF16(UTextRange<UTF8>(begin, end)));
}

CopiedUString<UTF8> UTF8ToAnsi(const UTextRange<UTF8>& text) {
  // Bad UTF-8 becomes U+FFFD in the first step; where the code page lacks that character, the
  // second step puts its default character there.
  return UTF16ToAnsi(UTF8ToUTF16(text));
}

CopiedUString<UTF8> UTF8ToAnsiTerminated(const UTextRange<UTF8>& text) {
  return MakeNulTerminated(UTF8ToAnsi(text), false);
}

std::string UTF8ToAnsiStdString(const UTextRange<UTF8>& text) {
  CopiedUString<UTF8> ansi = UTF8ToAnsi(text);
  return std::string(ansi.begin(), ansi.end());
}

int WideCharsFromMultiByte(win32::UINT codePage, win32::DWORD flags, const char* source,
                           int sourceLength, char16_t* destination, int destinationCapacity) {
  // The system call rejects a length of 0 as an invalid parameter, so without this an empty source
  // would end in an exception.
  if (sourceLength == 0) return 0;
  int result = win32::MultiByteToWideChar(codePage, flags, source, sourceLength, destination,
                                          destinationCapacity);
  if (result == 0) return static_cast<int>(Windows::ThrowLastError(nullptr));
  return result;
}

int MultiByteFromWideChars(win32::UINT codePage, win32::DWORD flags, const char16_t* source,
                           int sourceLength, char* destination, int destinationCapacity,
                           const char* defaultChar, win32::BOOL* defaultUsed) {
  if (sourceLength == 0) return 0;
  int result = win32::WideCharToMultiByte(codePage, flags, source, sourceLength, destination,
                                          destinationCapacity, defaultChar, defaultUsed);
  if (result == 0) return static_cast<int>(Windows::ThrowLastError(nullptr));
  return result;
}
