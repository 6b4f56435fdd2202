/*
 * Keeps one error code per thread, starting at 0 until set.
 */
#include "win32/last_error.h"

namespace win32 {
namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() noexcept { return lastError; }

void SetLastError(DWORD code) noexcept { lastError = code; }

}  // namespace win32
