/*
 * Turns Windows failure codes into exceptions and into readable text. The checking functions end
 * in Error::Throw, CheckResult by way of ThrowLastError and ThrowIfError, and a code of 0 passes
 * through them without an exception. An Error holds just its code and module until it is asked for
 * text: what builds on Message, Message builds on ErrorText, and both keep their result in a
 * mutable member that is empty until composed. They catch failures while composing, whereas
 * ErrorText and WindowsErrorText let them out to the caller.
 */
#include "base/errors/windows_error.h"

#include <utility>

#include "base/errors/local_memory.h"
#include "base/errors/utf_transcoding.h"
#include "base/format/format_arguments.h"
#include "base/numerals/numerals.h"
#include "base/strings/text_splitting.h"
#include "win32/format_message.h"
#include "win32/last_error.h"

namespace Windows {

Error::Error(win32::DWORD code, win32::HMODULE module) noexcept : code_(code), module_(module) {}

Error::Error(const Error& other) noexcept
    : DebuggableException(other), code_(other.code_), module_(other.module_) {}

Error& Error::operator=(const Error& other) noexcept {
  if (this == &other) return *this;
  DebuggableException::operator=(other);
  code_ = other.code_;
  module_ = other.module_;
  // Both texts describe the old code; emptied, they are composed anew on the next request.
  message_.Clear();
  whatText_.Clear();
  return *this;
}

Error::~Error() = default;

const char* Error::what() const noexcept {
  try {
    if (whatText_.IsEmpty()) {
      // The message brings its NUL along; the type name that stands in for
      // a message that could not be made does not. The ANSI code page is
      // UTF-8 (win32/code_page_conversion.h): the way through UTF-16 without
      // flags leaves the text as it is, but for ill-formed sequences, which
      // become U+FFFD.
      CopiedUString<UTF8> text = TranscodeU16ToU8(TranscodeU8ToU16(Message(), 0), 0);
      if (text.IsEmpty() || text[text.Length() - 1] != '\0') text += '\0';
      whatText_ = std::move(text);
    }
    return whatText_.Data();
  } catch (...) {
    return TypeName();
  }
}

UTextRange<UTF8> Error::Message() const {
  if (!message_.IsEmpty()) return message_.Text();
  try {
    // Eight digits hold any 32-bit code.
    const ConstData<8> err = HexadecimalNumeral(code_, 1);
    const CopiedUString<UTF8> msg = ErrorText(code_, 0, module_);
    // The inner call supplies {err}, the outer one {msg}: code 5 with the text "Access is denied."
    // gives "Windows Error 0x5: Access is denied."
    CopiedUString<UTF8> text =
        FormatArguments<2>(
            FormatArguments<1>(FormatString("Windows Error 0x{err}: {msg}"), err.Text()), msg)
            .Expand();
    text += '\0';
    // Stored only once it is complete, so a failure part way leaves message_ empty and the next
    // call tries again. The returned range points into this member.
    message_ = std::move(text);
    return message_.Text();
  } catch (...) {
    return UTextRange<UTF8>(TypeName());
  }
}

void Error::Throw(Error error) { throw Error(error); }

CopiedUString<UTF8> ErrorText(win32::DWORD code, std::uint8_t lineWidth, win32::HMODULE module) {
  // Inserts such as %1 stay in the text as written, because no arguments are passed to fill them.
  // lineWidth has 8 bits and so cannot disturb the flags, which lie above the low byte.
  win32::DWORD flags = win32::FORMAT_MESSAGE_FROM_SYSTEM | win32::FORMAT_MESSAGE_IGNORE_INSERTS |
                       win32::FORMAT_MESSAGE_ALLOCATE_BUFFER | lineWidth;
  if (module != nullptr) flags |= win32::FORMAT_MESSAGE_FROM_HMODULE;
  win32::WCHAR* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores the address of its own block through
  // this parameter, hence the address of the pointer cast to a string pointer.
  const win32::DWORD length = win32::FormatMessageW(
      flags, module, code, 0, reinterpret_cast<win32::LPWSTR>(&buffer), 0, nullptr);
  // The system's block is freed on every way out, also when the text turns
  // out not to be valid UTF-16.
  const LocalMemory block(buffer);
  if (length == 0 || buffer == nullptr) {
    CopiedUString<UTF8> text("unknown error 0x");
    text.Append(HexadecimalNumeral(code, 1).Text());
    return text;
  }
  const CopiedUString<UTF8> text = TranscodeU16ToU8(UTextRange<UTF16>(buffer, buffer + length));
  // System messages usually end in CR LF, which would otherwise break the line they are composed
  // into.
  return CopiedUString<UTF8>(Trim(text.Text()));
}

win32::DWORD ThrowIfError(win32::DWORD code, win32::HMODULE module) {
  if (code == 0) return 0;
  Error::Throw(Error(code, module));
}

win32::HRESULT ThrowIfFailed(win32::HRESULT result, win32::HMODULE module) {
  // The sign bit marks a failure: 0x80070005 is negative and is thrown with the same bits as its
  // code, while a success such as S_FALSE (1) goes back to the caller.
  if (result >= 0) return result;
  Error::Throw(Error(static_cast<win32::DWORD>(result), module));
}

win32::DWORD ThrowLastError(win32::HMODULE module) {
  return ThrowIfError(win32::GetLastError(), module);
}

win32::DWORD CheckResult(win32::BOOL result, win32::HMODULE module) {
  if (result != win32::FALSE) return 0;
  ThrowLastError(module);
  return 0;
}

}  // namespace Windows

CopiedUString<UTF8> WindowsErrorText(win32::DWORD code) {
  const ConstData<8> e = HexadecimalNumeral(code, 1);
  const CopiedUString<UTF8> s = Windows::ErrorText(code, 0, nullptr);
  return FormatArguments<2>(FormatArguments<1>(FormatString("Windows Error 0x{e}%: {s}"), e.Text()),
                            s)
      .Expand();
}
