// The calling thread's last error, as Win32 keeps it.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

DWORD GetLastError() noexcept;
void SetLastError(DWORD code) noexcept;

}  // namespace win32
