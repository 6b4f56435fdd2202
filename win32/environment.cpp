#include "win32/environment.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

namespace win32 {

std::mutex& EnvironmentLock() {
  static std::mutex* lock = new std::mutex();  // used by static destructors too
  return *lock;
}

bool ReadEnvironmentVariable(const char* name, std::string& out) {
  std::lock_guard<std::mutex> lock(EnvironmentLock());
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  out = found;
  return true;
}

namespace {

bool Utf8Of(LPCWSTR text, std::string& out) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  return Utf16ToUtf8(text, length, out);
}

// The value as UTF-16. A byte that does not start a well-formed UTF-8
// sequence becomes the lone surrogate U+DC00 + byte: no valid UTF-16 text
// holds one, so a strict conversion refuses the value, where U+FFFD would
// quietly make it another text (another path).
std::u16string ValueUnits(const std::string& value) {
  std::u16string units;
  if (Utf8ToUtf16(value.data(), value.size(), units)) return units;
  units.clear();
  std::size_t at = 0;
  while (at < value.size()) {
    const auto lead = static_cast<unsigned char>(value[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char16_t decoded[2];
    if (at + length <= value.size()) {
      const UtfResult one = ConvertUtf8ToUtf16(value.data() + at, length, decoded, 2, false);
      if (one.status == UtfStatus::Ok) {
        units.append(decoded, one.written);
        at += length;
        continue;
      }
    }
    units.push_back(static_cast<char16_t>(0xDC00 + lead));
    ++at;
  }
  return units;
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
    if (!ReadEnvironmentVariable(utf8Name.c_str(), value)) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    const std::u16string units = ValueUnits(value);
    if (units.size() >= 0xFFFFFFFFu) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    const auto length = static_cast<DWORD>(units.size());
    if (buffer == nullptr || size <= length) return length + 1;
    std::copy(units.begin(), units.end(), buffer);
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
