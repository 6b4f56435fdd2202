// Thread names as the system shows them (ps, top, debuggers). The system
// keeps at most 15 bytes of UTF-8; longer names are cut at a character
// boundary.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// Names the thread of a handle from CreateThread, or the calling thread for
// GetCurrentThread(). S_OK; E_HANDLE for a handle that is not a thread;
// E_INVALIDARG for a null name or one that is not valid UTF-16.
HRESULT SetThreadDescription(HANDLE thread, LPCWSTR description) noexcept;

// Not Win32: names the calling thread from UTF-8 text. False when the system
// refuses (the name is then unchanged).
bool SetCurrentThreadNativeName(const char* name) noexcept;

}  // namespace win32
