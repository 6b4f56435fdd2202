/*
 * Reads the executable's path from the /proc/self/exe link as bytes, turns it into UTF-16, and
 * only then measures it against the caller's buffer, so size counts UTF-16 units and not bytes.
 */
#include "win32/module_path.h"

#include <cerrno>
#include <string>

#include <unistd.h>

#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

namespace win32 {

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) noexcept {
  if (module != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (buffer == nullptr && size != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    // readlink does not say how long the link is: grow until it fits.
    std::string path(256, '\0');
    for (;;) {
      const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
      if (length < 0) {
        SetLastErrorFromErrno(errno);
        return 0;
      }
      // readlink cuts a long path without an error, so a full buffer may hold a cut one: 256 bytes
      // read into 256 go round again with 512.
      if (static_cast<std::size_t>(length) < path.size()) {
        path.resize(static_cast<std::size_t>(length));
        break;
      }
      path.resize(path.size() * 2);
    }
    std::u16string wide;
    if (!Utf8ToUtf16(path.data(), path.size(), wide)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    // Strictly less leaves room for the NUL: 10 units need a size of 11.
    if (wide.size() < size) {
      wide.copy(buffer, wide.size());
      buffer[wide.size()] = 0;
      return static_cast<DWORD>(wide.size());
    }
    // With size 0 the buffer may be null, and size - 1 would wrap.
    if (size > 0) {
      wide.copy(buffer, size - 1);
      buffer[size - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

}  // namespace win32
