/*
 * Carries failed Windows calls as exceptions and renders error codes as text. ThrowLastError turns
 * the calling thread's last error into a Windows::Error, while WindowsErrorText joins a code's
 * hexadecimal digits with the system's message for it.
 */
#include "core/windows_error.h"

#include "core/format_arguments.h"
#include "core/text_splitting.h"
#include "core/utf_conversions.h"
#include "platform/win32/format_message.h"
#include "platform/win32/last_error.h"
#include "platform/win32/local_memory.h"

namespace Windows {

Error::Error(win32::DWORD code, win32::HMODULE module) noexcept : code_(code), module_(module) {}

win32::DWORD ThrowLastError(win32::HMODULE module) {
  // Read before anything else, since another Windows call could replace the thread's last error.
  win32::DWORD code = win32::GetLastError();
  if (code != 0) throw Error(code, module);
  return 0;
}

}  // namespace Windows

namespace {

// Lower-case hexadecimal digits without leading zeros (at least one).
CopiedUString<UTF8> HexDigits(win32::DWORD code) {
  char digits[8];
  // Digits are written backwards from the end of the buffer, whose eight places hold any 32-bit
  // code. The loop body runs at least once, so 0 gives "0" and 0x1F gives "1f".
  char* begin = digits + sizeof digits;
  do {
    *--begin = "0123456789abcdef"[code & 0xF];
    code >>= 4;
  } while (code != 0);
  return CopiedUString<UTF8>(begin, digits + sizeof digits);
}

// The system's text for the code, trimmed, or "unknown error 0x" and the code.
CopiedUString<UTF8> SystemErrorText(win32::DWORD code) {
  win32::WCHAR* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores its own block's address through the buffer argument,
  // hence the cast. IGNORE_INSERTS leaves sequences such as %1 as they are, since no arguments are
  // passed for them.
  const win32::DWORD length = win32::FormatMessageW(
      win32::FORMAT_MESSAGE_FROM_SYSTEM | win32::FORMAT_MESSAGE_IGNORE_INSERTS |
          win32::FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, code, 0, reinterpret_cast<win32::LPWSTR>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return UTextRange<UTF8>("unknown error 0x") + HexDigits(code);
  // Frees the system's block on every way out, including an exception from the transcoding.
  struct Release {
    win32::WCHAR* block;
    ~Release() { win32::LocalFree(block); }
  } release{buffer};
  const CopiedUString<UTF8> text = TranscodeU16ToU8(UTextRange<UTF16>(buffer, buffer + length));
  return CopiedUString<UTF8>(Trim(text));
}

}  // namespace

CopiedUString<UTF8> WindowsErrorText(win32::DWORD code) {
  const CopiedUString<UTF8> digits = HexDigits(code);
  const CopiedUString<UTF8> text = SystemErrorText(code);
  return FormatArguments<2>(FormatArguments<1>(FormatString("Windows Error 0x{e}%: {s}"), digits),
                            text)
      .Expand();
}
