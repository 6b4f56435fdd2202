// Windows::Error: a failed Windows call, carrying the Windows error code (or
// HRESULT) and the module whose message table describes it (null: the
// system's), and the operations that turn the failure signals of the Windows
// interface into it.
//
// The texts are composed from the message table only when somebody asks for
// them, and then kept: Message gives "Windows Error 0x{err}: {msg}" followed
// by one NUL unit that belongs to the text (its length counts it). One error
// object must not be asked for its text by two threads at once.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"
#include "win32/win32_types.h"

namespace Windows {

class Error : public DebuggableException {
 public:
  // Code and module, with both texts still to be composed.
  explicit Error(win32::DWORD code, win32::HMODULE module = nullptr) noexcept;
  // Copies code and module only: a copy composes its texts anew.
  Error(const Error& other) noexcept;
  Error& operator=(const Error& other) noexcept;
  ~Error() override;

  win32::DWORD Code() const noexcept { return code_; }
  win32::HMODULE Module() const noexcept { return module_; }

  // The message in the ANSI code page, NUL-terminated; composed on the first
  // call and kept. The type name when it cannot be made.
  const char* what() const noexcept override;
  // "Windows Error 0x{err}: {msg}" and a NUL, composed on the first call and
  // kept; err is the code in lower-case hexadecimal, msg the module's (or the
  // system's) text for it. When composing fails (the system text is not valid
  // UTF-16, the heap is exhausted), the type name without a NUL, and nothing
  // is kept.
  UTextRange<UTF8> Message() const override;
  OXL_EXCEPTION_TYPE_NAME("Windows::Error")

  // Throws a copy of the error (texts empty).
  [[noreturn]] static void Throw(Error error);

 private:
  win32::DWORD code_;
  win32::HMODULE module_;
  mutable CopiedUString<UTF8> message_;
  mutable CopiedUString<UTF8> whatText_;
};

// The text that the module's message table (the system's for null) gives for
// the code, without surrounding TAB, LF, CR and SP; "unknown error 0x" and the
// code in lower-case hexadecimal when the table has none. lineWidth goes to
// FormatMessageW's low byte (0: the text keeps its own line breaks). Throws
// WindowsCharacterSetResult when the table's text is not valid UTF-16.
CopiedUString<UTF8> ErrorText(win32::DWORD code, std::uint8_t lineWidth,
                              win32::HMODULE module = nullptr);

// Code 0 returns 0; any other throws Error(code, module).
win32::DWORD ThrowIfError(win32::DWORD code, win32::HMODULE module = nullptr);

// A result that is not negative is returned; a negative one throws
// Error(result, module).
win32::HRESULT ThrowIfFailed(win32::HRESULT result, win32::HMODULE module = nullptr);

// ThrowIfError with the calling thread's last error: returns 0 when it is 0.
win32::DWORD ThrowLastError(win32::HMODULE module = nullptr);

// A true result returns 0; a false one calls ThrowLastError(module) and
// returns 0 when that does not throw (the last error was 0).
win32::DWORD CheckResult(win32::BOOL result, win32::HMODULE module = nullptr);

}  // namespace Windows

// "Windows Error 0x{e}%: {s}": e the code in lower-case hexadecimal without
// leading zeros, s the system's text for the code (ErrorText). The percent
// sign stands in the text as written.
CopiedUString<UTF8> WindowsErrorText(win32::DWORD code);
