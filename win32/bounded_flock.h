// A flock(2) wait with a limit. Not a Win32 function: the layer's own helper
// for the registry hives' locks.
#pragma once

#include <cstdint>

namespace win32 {

// Takes flock on the descriptor (operation LOCK_SH or LOCK_EX), waiting in
// the kernel's queue of the lock, with every other waiter, for at most
// limitNanoseconds: a timer of the calling thread interrupts the wait when
// the limit has passed (with a real-time signal whose handler does
// nothing, installed once per process and blocked nowhere else by this
// layer). 0 once the lock is held, ETIMEDOUT when it stayed held by
// another for the whole limit, or the errno of a failed lock or timer.
int FlockWithin(int fd, int operation, std::int64_t limitNanoseconds) noexcept;

// The signal that ends a wait of FlockWithin.
int FlockWaitSignal() noexcept;

}  // namespace win32
