#include "cli/console_output.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "win32/file_handle.h"

namespace {

// Writes the bytes in pieces a DWORD can count; stops at the first failure.
void WriteBytes(win32::HANDLE stream, const char* begin, const char* end) noexcept {
  constexpr std::size_t kMaxPiece = std::numeric_limits<win32::DWORD>::max() / 2;
  while (begin != end) {
    const std::size_t piece = std::min(static_cast<std::size_t>(end - begin), kMaxPiece);
    win32::DWORD written = 0;
    if (!win32::WriteFile(stream, begin, static_cast<win32::DWORD>(piece), &written, nullptr)) return;
    begin += piece;
  }
}

}  // namespace

void WriteConsoleText(const UTextRange<UTF8>& text, bool lineEnd, bool toError) noexcept {
  const win32::HANDLE stream =
      win32::GetStdHandle(toError ? win32::STD_ERROR_HANDLE : win32::STD_OUTPUT_HANDLE);
  if (stream == nullptr || stream == win32::INVALID_HANDLE_VALUE) return;
  const char* end = text.end();
  if (toError) end = std::find(text.begin(), text.end(), '\0');
  WriteBytes(stream, text.begin(), end);
  if (lineEnd) WriteBytes(stream, "\n", "\n" + 1);
}

void WriteError(const UTextRange<UTF8>& text) noexcept { WriteConsoleText(text, false, true); }

void WriteErrorLine(const UTextRange<UTF8>& text) noexcept { WriteConsoleText(text, true, true); }

void WriteOutputLine(const UTextRange<UTF8>& text) noexcept { WriteConsoleText(text, true, false); }
