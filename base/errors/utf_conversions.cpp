#include "base/errors/utf_conversions.h"

#include <climits>
#include <cstddef>

#include "base/errors/charset_conversion_result.h"
#include "base/errors/windows_error.h"
#include "win32/code_page_conversion.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace {

// The system calls take int lengths: a longer text is refused, never cut.
bool FitsInInt(std::size_t length) { return length <= static_cast<std::size_t>(INT_MAX); }

int CheckedLength(std::size_t length) {
  if (!FitsInInt(length)) throw Windows::Error(win32::ERROR_ARITHMETIC_OVERFLOW);
  return static_cast<int>(length);
}

// A string of exactly `length` units, inline up to 64.
template <class Encoding>
CopiedUString<Encoding> SizedString(int length) {
  CopiedUString<Encoding> result;
  result.Reset(static_cast<std::size_t>(length), static_cast<std::size_t>(length));
  return result;
}

CopiedUString<UTF16> MultiByteToUTF16(win32::UINT codePage, const UTextRange<UTF8>& text) {
  if (text.IsEmpty()) return CopiedUString<UTF16>();
  int length = CheckedLength(text.Length());
  int size = WideCharsFromMultiByte(codePage, 0, text.begin(), length, nullptr, 0);
  auto result = SizedString<UTF16>(size);
  if (size == 0) return result;
  int written = WideCharsFromMultiByte(codePage, 0, text.begin(), length, result.Data(), size);
  result.SetEnd(result.begin() + written);
  return result;
}

CopiedUString<UTF8> UTF16ToMultiByte(win32::UINT codePage, const UTextRange<UTF16>& text) {
  if (text.IsEmpty()) return CopiedUString<UTF8>();
  int length = CheckedLength(text.Length());
  int size =
      MultiByteFromWideChars(codePage, 0, text.begin(), length, nullptr, 0, nullptr, nullptr);
  auto result = SizedString<UTF8>(size);
  if (size == 0) return result;
  int written = MultiByteFromWideChars(codePage, 0, text.begin(), length, result.Data(), size,
                                       nullptr, nullptr);
  result.SetEnd(result.begin() + written);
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
  return UTF16ToAnsi(UTF8ToUTF16(text));
}

CopiedUString<UTF8> UTF8ToAnsiTerminated(const UTextRange<UTF8>& text) {
  return MakeNulTerminated(UTF8ToAnsi(text), false);
}

std::string UTF8ToAnsiStdString(const UTextRange<UTF8>& text) {
  CopiedUString<UTF8> ansi = UTF8ToAnsi(text);
  return std::string(ansi.begin(), ansi.end());
}

CopiedUString<UTF8> TranscodeU16ToU8(const UTextRange<UTF16>& text) {
  return TranscodeU16ToU8(text, win32::WC_ERR_INVALID_CHARS);
}

CopiedUString<UTF8> TranscodeU16ToU8(const UTextRange<UTF16>& text, win32::DWORD flags) {
  static constexpr char kName[] = "TranscodeU16ToU8";
  if (text.IsEmpty()) return CopiedUString<UTF8>();
  if (!FitsInInt(text.Length())) {
    throw WindowsCharacterSetResult(win32::ERROR_ARITHMETIC_OVERFLOW, kName);
  }
  int length = static_cast<int>(text.Length());
  int size = win32::WideCharToMultiByte(win32::CP_UTF8, flags, text.begin(), length, nullptr, 0,
                                        nullptr, nullptr);
  if (size == 0) throw WindowsCharacterSetResult(win32::GetLastError(), kName);
  auto result = SizedString<UTF8>(size);
  int written = win32::WideCharToMultiByte(win32::CP_UTF8, flags, text.begin(), length,
                                           result.Data(), size, nullptr, nullptr);
  if (written == 0) throw WindowsCharacterSetResult(win32::GetLastError(), kName);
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
  int size = win32::MultiByteToWideChar(win32::CP_UTF8, flags, text.begin(), length, nullptr, 0);
  if (size == 0) throw WindowsCharacterSetResult(win32::GetLastError(), kName);
  auto result = SizedString<UTF16>(size);
  int written =
      win32::MultiByteToWideChar(win32::CP_UTF8, flags, text.begin(), length, result.Data(), size);
  if (written == 0) throw WindowsCharacterSetResult(win32::GetLastError(), kName);
  result.SetEnd(result.begin() + written);
  return result;
}

int WideCharsFromMultiByte(win32::UINT codePage, win32::DWORD flags, const char* source,
                           int sourceLength, char16_t* destination, int destinationCapacity) {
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
