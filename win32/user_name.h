// The name of the user running the process (GetUserNameW): the login name of
// the effective user id from the password database.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// With room for the name and its NUL (*size units): writes both, sets *size
// to the units written with the NUL and returns TRUE. Otherwise
// ERROR_INSUFFICIENT_BUFFER with *size set to the units needed. A user id
// without an entry in the password database gives ERROR_NONE_MAPPED.
BOOL GetUserNameW(LPWSTR buffer, DWORD* size) noexcept;

}  // namespace win32
