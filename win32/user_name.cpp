/*
 * Looks up the effective user's login name, converts it to UTF-16 and copies it out if the buffer
 * has room.
 */
#include "win32/user_name.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/utf_codec.h"

namespace win32 {

BOOL GetUserNameW(LPWSTR buffer, DWORD* size) noexcept {
  try {
    std::vector<char> scratch(4096);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry's strings did not fit, so scratch doubles, 4096 to 8192 and so on.
    // found->pw_name points into scratch.
    while (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == ERANGE) {
      scratch.resize(scratch.size() * 2);
    }
    std::u16string name;
    // A name that is not valid UTF-8 also ends here.
    if (found == nullptr || !Utf8ToUtf16(found->pw_name, std::strlen(found->pw_name), name)) {
      SetLastError(ERROR_NONE_MAPPED);
      return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (buffer == nullptr || *size < needed) {
      *size = needed;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
    *size = needed;
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace win32
