#include "base/files/module_file_name.h"

#include <vector>

#include "base/errors/utf_conversions.h"
#include "base/errors/windows_error.h"
#include "win32/error_codes.h"
#include "win32/module_path.h"

namespace Windows {
namespace {

// No Windows path is longer, with its terminator.
constexpr win32::DWORD kLongestPath = 32768;

}  // namespace

void GetModuleFileName(CopiedUString<UTF8>& path, win32::HMODULE module) {
  // The system cuts a path that does not fit and returns the buffer's size:
  // the buffer grows until the path and its terminator fit.
  std::vector<win32::WCHAR> buffer(win32::MAX_PATH);
  for (;;) {
    const auto size = static_cast<win32::DWORD>(buffer.size());
    const win32::DWORD length = win32::GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) {
      ThrowLastError();
      path.Clear();
      return;
    }
    if (length < size) {
      path = TranscodeU16ToU8(UTextRange<UTF16>(buffer.data(), buffer.data() + length));
      return;
    }
    if (size >= kLongestPath) throw Error(win32::ERROR_INSUFFICIENT_BUFFER);
    buffer.resize(size * 2 < kLongestPath ? size * 2 : kLongestPath);
  }
}

}  // namespace Windows
