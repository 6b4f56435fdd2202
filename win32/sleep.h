// Sleep, with a test hook that lets a test see the waits without waiting.
#pragma once

#include <functional>

#include "win32/win32_types.h"

namespace win32 {

// Suspends the calling thread for the given milliseconds (INFINITE,
// 0xFFFFFFFF, for ever; 0 gives up the rest of the time slice). While a hook
// is set, the hook is called with the milliseconds instead and Sleep returns
// at once.
void Sleep(DWORD milliseconds) noexcept;

// Sets the process-wide hook (an empty function removes it) and returns the
// previous one.
std::function<void(DWORD)> SetSleepHook(std::function<void(DWORD)> hook);

}  // namespace win32
