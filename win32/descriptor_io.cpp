#include "win32/descriptor_io.h"

#include <cerrno>
#include <cstdint>

#include <unistd.h>

#include "win32/fault_injection.h"

namespace win32 {

int WriteFully(int fd, const void* data, std::size_t size, std::size_t& written) noexcept {
  written = 0;
  if (size == 0) return 0;
  if (const int fault = TakeFault(FaultPoint::Write)) return fault;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

int CopyData(int from, int to) noexcept {
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    std::size_t written = 0;
    if (const int error = WriteFully(to, buffer, static_cast<std::size_t>(n), written)) {
      return error;
    }
  }
}

}  // namespace win32
