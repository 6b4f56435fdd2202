/*
 * Turns microsecond timeouts into wait milliseconds and wraps waiting and joining so that failures
 * throw.
 */
#include "base/threads/wait.h"

#include <limits>

#include "base/errors/windows_error.h"
#include "win32/kernel_object.h"
#include "win32/waitable_object.h"

namespace Windows {

win32::DWORD ToWaitMilliseconds(std::int64_t microseconds) noexcept {
  if (microseconds == std::numeric_limits<std::int64_t>::max()) return win32::INFINITE;
  const std::int64_t milliseconds = microseconds / 1000;
  if (milliseconds < 0) return 0;
  // Capped one below INFINITE so that a long but finite timeout never becomes an endless wait.
  if (milliseconds >= std::int64_t{win32::INFINITE}) return win32::INFINITE - 1;
  return static_cast<win32::DWORD>(milliseconds);
}

// A timeout is not a failure: it comes back as the result, for the caller to compare.
win32::DWORD WaitForObject(win32::HANDLE handle, win32::DWORD milliseconds) {
  const win32::DWORD result = win32::WaitForSingleObject(handle, milliseconds);
  if (result == win32::WAIT_FAILED) {
    ThrowLastError();
  }
  return result;
}

// The caller's handle is stale after a successful join and must not be used again. If the wait
// throws, the handle is still open.
void JoinThread(win32::HANDLE thread) {
  if (thread == nullptr) return;
  WaitForObject(thread, win32::INFINITE);
  if (!win32::CloseHandle(thread)) {
    ThrowLastError();
  }
}

}  // namespace Windows
