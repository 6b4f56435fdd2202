/*
 * Keeps a std::recursive_mutex in the structure's raw storage and forwards the calls to it, so
 * initialization must come before the other calls and deletion last.
 */
#include "win32/critical_section.h"

#include <memory>
#include <new>

namespace win32 {
namespace {

std::recursive_mutex& MutexOf(CRITICAL_SECTION* section) noexcept {
  // Launder is needed because the pointer is made from the byte array, not taken from the
  // placement new.
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}

}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* section) noexcept {
  ::new (static_cast<void*>(section->storage)) std::recursive_mutex();
}

void DeleteCriticalSection(CRITICAL_SECTION* section) noexcept {
  std::destroy_at(&MutexOf(section));
}

void EnterCriticalSection(CRITICAL_SECTION* section) noexcept { MutexOf(section).lock(); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) noexcept {
  return MutexOf(section).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) noexcept { MutexOf(section).unlock(); }

}  // namespace win32
