#include "win32/environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

namespace win32 {
namespace {

// Serialises this layer's reads and writes of the environment.
std::mutex& EnvironmentLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

bool Utf8Of(LPCWSTR text, std::string& out) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return Utf16ToUtf8(text, length, out);
}

}  // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) noexcept {
  try {
    std::string utf8Name;
    if (name == nullptr || !Utf8Of(name, utf8Name) || utf8Name.empty() ||
        utf8Name.find('=') != std::string::npos) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    std::string value;
    {
      std::lock_guard<std::mutex> lock(EnvironmentLock());
      const char* found = std::getenv(utf8Name.c_str());
      if (found == nullptr) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
      }
      value = found;
    }
    const UtfResult measured = ConvertUtf8ToUtf16(value.data(), value.size(), nullptr, 0, true);
    if (measured.written >= 0xFFFFFFFFu) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    const auto length = static_cast<DWORD>(measured.written);
    if (buffer == nullptr || size <= length) return length + 1;
    ConvertUtf8ToUtf16(value.data(), value.size(), buffer, length, true);
    buffer[length] = 0;
    return length;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) noexcept {
  try {
    std::string utf8Name;
    std::string utf8Value;
    if (name == nullptr || name[0] == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!Utf8Of(name, utf8Name) || (value != nullptr && !Utf8Of(value, utf8Value))) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return FALSE;
    }
    if (utf8Name.find('=') != std::string::npos) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::lock_guard<std::mutex> lock(EnvironmentLock());
    const int result = value == nullptr ? ::unsetenv(utf8Name.c_str())
                                        : ::setenv(utf8Name.c_str(), utf8Value.c_str(), 1);
    if (result != 0) {
      SetLastErrorFromErrno(errno);
      return FALSE;
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace win32
