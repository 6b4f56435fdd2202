// Event objects: manual or auto reset, signalled by SetEvent and waited for
// with WaitForSingleObject (waitable_object.h); CloseHandle ends them.
#pragma once

#include "win32/kernel_object.h"
#include "win32/waitable_object.h"

namespace win32 {

// Unnamed events only: a name gives null with ERROR_NOT_SUPPORTED (events
// are not shared with other processes here).
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCWSTR name) noexcept;
// FALSE with ERROR_INVALID_HANDLE for a handle that is not an open event.
BOOL SetEvent(HANDLE event) noexcept;
BOOL ResetEvent(HANDLE event) noexcept;

}  // namespace win32
