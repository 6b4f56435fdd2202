// A flock(2) wait with a limit. Not a Win32 function: the layer's own helper
// for the registry hives' writers' lock.
#pragma once

#include <cstdint>

namespace win32 {

// Takes flock on the descriptor (operation LOCK_SH or LOCK_EX) within
// limitNanoseconds: tries it without waiting (LOCK_NB) and, while another
// holds it, sleeps a few milliseconds between tries, so that the wait needs
// no signal, timer or handler of the process hosting the library and leaves
// every signal the host takes to the host. 0 once the lock is held,
// ETIMEDOUT when it stayed held by another for the whole limit, or the errno
// of a failed lock.
int FlockWithin(int fd, int operation, std::int64_t limitNanoseconds) noexcept;

}  // namespace win32
