// Waits on Win32 objects: the conversion of a microsecond timeout to the
// milliseconds of a wait, a checked wait, and the join of a thread.
#pragma once

#include <cstdint>

#include "win32/win32_types.h"

namespace Windows {

// Milliseconds for a Win32 wait from a signed microsecond count: the largest
// count means INFINITE; otherwise the count / 1000 rounded toward zero,
// negative counts giving 0 and counts that reach INFINITE giving one less.
win32::DWORD ToWaitMilliseconds(std::int64_t microseconds) noexcept;

// WaitForSingleObject's result; WAIT_FAILED throws Windows::Error.
win32::DWORD WaitForObject(win32::HANDLE handle, win32::DWORD milliseconds);

// Waits until the thread ends, then closes its handle; a null handle does
// nothing. Throws Windows::Error when the wait or the close fails.
void JoinThread(win32::HANDLE thread);

}  // namespace Windows
