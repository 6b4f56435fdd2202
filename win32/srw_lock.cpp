/*
 * Forwards each lock call to the std::shared_mutex inside SRWLOCK, so a release must match the
 * mode its thread acquired.
 */
#include "win32/srw_lock.h"

namespace win32 {

void AcquireSRWLockExclusive(SRWLOCK* lock) noexcept { lock->lock.lock(); }

void ReleaseSRWLockExclusive(SRWLOCK* lock) noexcept { lock->lock.unlock(); }

void AcquireSRWLockShared(SRWLOCK* lock) noexcept { lock->lock.lock_shared(); }

void ReleaseSRWLockShared(SRWLOCK* lock) noexcept { lock->lock.unlock_shared(); }

}  // namespace win32
