// Critical sections: recursive locks, as on Windows. The thread that holds
// one may enter it again and leaves it as often as it entered.
#pragma once

#include <mutex>

#include "win32/win32_types.h"

namespace win32 {

// Raw storage, made live by InitializeCriticalSection and ended by
// DeleteCriticalSection, as the Win32 structure is.
struct CRITICAL_SECTION {
  alignas(std::recursive_mutex) unsigned char storage[sizeof(std::recursive_mutex)];
};

void InitializeCriticalSection(CRITICAL_SECTION* section) noexcept;
void DeleteCriticalSection(CRITICAL_SECTION* section) noexcept;
void EnterCriticalSection(CRITICAL_SECTION* section) noexcept;
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) noexcept;
void LeaveCriticalSection(CRITICAL_SECTION* section) noexcept;

}  // namespace win32
