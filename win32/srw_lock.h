// Slim reader/writer locks, as on Windows: any number of shared holders or
// one exclusive holder; neither kind may be entered again by its holder.
#pragma once

#include <shared_mutex>

namespace win32 {

// Ready to use once constructed (the SRWLOCK_INIT state); it needs no
// deletion, but must outlive every holder.
struct SRWLOCK {
  std::shared_mutex lock;
};

void AcquireSRWLockExclusive(SRWLOCK* lock) noexcept;
void ReleaseSRWLockExclusive(SRWLOCK* lock) noexcept;
void AcquireSRWLockShared(SRWLOCK* lock) noexcept;
void ReleaseSRWLockShared(SRWLOCK* lock) noexcept;

}  // namespace win32
