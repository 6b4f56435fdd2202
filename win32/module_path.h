// GetModuleFileNameW: the path of the program's executable file.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// For a null module, the executable's path (/proc/self/exe), of any length.
// With room for it and its NUL: writes both and returns its length. Else
// writes the first size - 1 units and a NUL, returns size and sets
// ERROR_INSUFFICIENT_BUFFER. Another module gives 0 with ERROR_MOD_NOT_FOUND;
// a path that is not UTF-8 gives 0 with ERROR_NO_UNICODE_TRANSLATION.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) noexcept;

}  // namespace win32
