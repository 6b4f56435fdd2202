/*
 * Converts strictly between UTF-8 and UTF-16 by calling the system directly, not through the
 * wrappers of the plain conversions, so that a failure surfaces as a WindowsCharacterSetResult.
 * The forms without flags forward to those with flags, which deal with empty and oversized text
 * first and then convert in one pass into a worst-case buffer. UTF-16 to UTF-8 also has a two-pass
 * path, for text whose worst case exceeds an int.
 */
#include "base/errors/utf_transcoding.h"

#include "base/errors/charset_conversion_result.h"
#include "base/errors/utf_conversion_buffer.h"
#include "win32/code_page_conversion.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

using utf_conversion::ConvertOnce;
using utf_conversion::FitsInInt;
using utf_conversion::kMostBytesPerUnit;
using utf_conversion::kMostUnitsPerByte;
using utf_conversion::SizedString;
using utf_conversion::WorstCaseFits;

CopiedUString<UTF8> TranscodeU16ToU8(const UTextRange<UTF16>& text) {
  return TranscodeU16ToU8(text, win32::WC_ERR_INVALID_CHARS);
}

CopiedUString<UTF8> TranscodeU16ToU8(const UTextRange<UTF16>& text, win32::DWORD flags) {
  // Static storage lets the failure lambda use the name without capturing it.
  static constexpr char kName[] = "TranscodeU16ToU8";
  if (text.IsEmpty()) return CopiedUString<UTF8>();
  if (!FitsInInt(text.Length())) {
    throw WindowsCharacterSetResult(win32::ERROR_ARITHMETIC_OVERFLOW, kName);
  }
  int length = static_cast<int>(text.Length());
  auto convert = [&](char* buffer, int capacity) {
    return win32::WideCharToMultiByte(win32::CP_UTF8, flags, text.begin(), length, buffer,
                                      capacity, nullptr, nullptr);
  };
  auto failed = [] { throw WindowsCharacterSetResult(win32::GetLastError(), kName); };
  if (WorstCaseFits(text.Length(), kMostBytesPerUnit)) {
    return ConvertOnce<UTF8>(text.Length() * kMostBytesPerUnit, convert, failed);
  }
  int size = convert(nullptr, 0);
  // The handler throws, so a size of 0 never reaches the allocation below.
  if (size == 0) failed();
  auto result = SizedString<UTF8>(size);
  int written = convert(result.Data(), size);
  if (written == 0) failed();
  result.SetEnd(result.begin() + written);
  return result;
}

CopiedUString<UTF16> TranscodeU8ToU16(const UTextRange<UTF8>& text) {
  return TranscodeU8ToU16(text, win32::MB_ERR_INVALID_CHARS);
}

CopiedUString<UTF16> TranscodeU8ToU16(const UTextRange<UTF8>& text, win32::DWORD flags) {
  static constexpr char kName[] = "TranscodeU8ToU16";
  if (text.IsEmpty()) return CopiedUString<UTF16>();
  if (!FitsInInt(text.Length())) {
    throw WindowsCharacterSetResult(win32::ERROR_ARITHMETIC_OVERFLOW, kName);
  }
  int length = static_cast<int>(text.Length());
  // No measuring path is needed here: UTF-8 never gives more units than it has bytes (the three
  // bytes of U+20AC give one unit, the four of U+1F600 give two), so a length that passed the
  // check above is also a valid capacity.
  return ConvertOnce<UTF16>(
      text.Length() * kMostUnitsPerByte,
      [&](char16_t* buffer, int capacity) {
        return win32::MultiByteToWideChar(win32::CP_UTF8, flags, text.begin(), length, buffer,
                                          capacity);
      },
      [] { throw WindowsCharacterSetResult(win32::GetLastError(), kName); });
}
