/*
 * Closes the descriptor held, unless it is negative, before storing the new one.
 */
#include "win32/scoped_descriptor.h"

#include <unistd.h>

namespace win32 {

void ScopedDescriptor::Reset(int fd) noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace win32
