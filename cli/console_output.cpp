/*
 * Sends text to standard output or standard error through one raw writer, WriteConsoleText. The
 * program's own texts are first encoded in the console's character set, while response bodies skip
 * that step. Failures on standard output become a CLIError built from the thread's last error;
 * failures on standard error are dropped.
 */
#include "cli/console_output.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "cli/cli_error.h"
#include "cli/console_charset.h"
#include "base/errors/windows_error.h"
#include "base/strings/copied_ustring.h"
#include "win32/error_codes.h"
#include "win32/file_handle.h"
#include "win32/last_error.h"

namespace {

// Writes the bytes in pieces a DWORD can count; stops at the first failure.
// The layer's WriteFile writes every byte or fails.
bool WriteBytes(win32::HANDLE stream, const char* begin, const char* end) noexcept {
  // With a 32-bit DWORD this is 2147483647, so the cast below loses nothing: 3000000000 bytes go
  // out as pieces of 2147483647 and 852516353.
  constexpr std::size_t kMaxPiece = std::numeric_limits<win32::DWORD>::max() / 2;
  while (begin != end) {
    const std::size_t piece = std::min(static_cast<std::size_t>(end - begin), kMaxPiece);
    win32::DWORD written = 0;
    if (!win32::WriteFile(stream, begin, static_cast<win32::DWORD>(piece), &written, nullptr) ||
        written != piece) {
      return false;
    }
    begin += piece;
  }
  return true;
}

[[noreturn]] void ThrowOutputFailure(win32::DWORD code) {
  CopiedUString<UTF8> message(UTextRange<UTF8>("Failed to write to standard output"));
  // The reason is optional: if looking it up throws, the error with exit code 7 is still thrown,
  // without it.
  try {
    const CopiedUString<UTF8> reason = Windows::ErrorText(code, 0);
    message += UTextRange<UTF8>(": ");
    message += reason.Text();
  } catch (...) {
    message += UTextRange<UTF8>(".");
  }
  ThrowCLIError(message.Text(), 7);
}

// The program's own text (with what it quotes) as the console's character
// set has it; standard error's ends at its first NUL.
std::string ForConsole(const UTextRange<UTF8>& text, bool toError) {
  const char* end = text.end();
  // The cut comes before encoding, because an escaped NUL would no longer be a zero byte that
  // WriteConsoleText could find.
  if (toError) end = std::find(text.begin(), text.end(), '\0');
  return ConsoleCharset()->Encode(UTextRange<UTF8>(text.begin(), end));
}

bool WriteProgramText(const UTextRange<UTF8>& text, bool lineEnd, bool toError) {
  const std::string bytes = ForConsole(text, toError);
  // The range type says UTF-8, but the bytes are already in the console's set; WriteConsoleText
  // passes them on unconverted.
  return WriteConsoleText(UTextRange<UTF8>(std::string_view(bytes)), lineEnd, toError);
}

void CheckedOutput(const UTextRange<UTF8>& text, bool lineEnd, bool programText) {
  if (!(programText ? WriteProgramText(text, lineEnd, false)
                    : WriteConsoleText(text, lineEnd, false))) {
    // Read at once, before building the message can change it. A zero code is replaced, or the
    // message would give the text for success.
    const win32::DWORD code = win32::GetLastError();
    ThrowOutputFailure(code != 0 ? code : win32::ERROR_GEN_FAILURE);
  }
}

}  // namespace

bool WriteConsoleText(const UTextRange<UTF8>& text, bool lineEnd, bool toError) noexcept {
  const win32::HANDLE stream =
      win32::GetStdHandle(toError ? win32::STD_ERROR_HANDLE : win32::STD_OUTPUT_HANDLE);
  if (stream == nullptr || stream == win32::INVALID_HANDLE_VALUE) {
    // A null handle is not an error to GetStdHandle, so the last error that callers rely on is set
    // here.
    if (stream == nullptr) win32::SetLastError(win32::ERROR_INVALID_HANDLE);
    return false;
  }
  const char* end = text.end();
  if (toError) end = std::find(text.begin(), text.end(), '\0');
  if (!WriteBytes(stream, text.begin(), end)) return false;
  static constexpr char kLineEnd = '\n';
  return !lineEnd || WriteBytes(stream, &kLineEnd, &kLineEnd + 1);
}

void WriteError(const UTextRange<UTF8>& text) noexcept {
  try {
    WriteProgramText(text, false, true);
  } catch (...) {
    // No memory for the converted text: nothing can be reported.
  }
}

void WriteErrorLine(const UTextRange<UTF8>& text) noexcept {
  try {
    WriteProgramText(text, true, true);
  } catch (...) {
    WriteConsoleText(UTextRange<UTF8>(), true, true);  // the line still ends
  }
}

void WriteOutputLine(const UTextRange<UTF8>& text) { CheckedOutput(text, true, true); }

void WriteOutput(const UTextRange<UTF8>& text) { CheckedOutput(text, false, false); }
