/*
 * Moves bytes through descriptors until the work is done or an errno stops it. CopyData hands each
 * block it reads to WriteFully, which sleeps in poll through WaitUntilWritable while the target is
 * full. Failures come back as return values, not through errno.
 */
#include "win32/descriptor_io.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <unistd.h>

#include "win32/fault_injection.h"

namespace win32 {
namespace {

int WaitUntilReady(int fd, short events) noexcept {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, -1);
    // POLLHUP and POLLERR count as ready; only POLLNVAL, a descriptor that is not open, fails
    // here.
    if (ready > 0) return (entry.revents & POLLNVAL) != 0 ? EBADF : 0;
    if (ready < 0 && errno != EINTR) return errno;
  }
}

}  // namespace

int WaitUntilReadable(int fd) noexcept { return WaitUntilReady(fd, POLLIN); }

int WaitUntilWritable(int fd) noexcept { return WaitUntilReady(fd, POLLOUT); }

int WriteFully(int fd, const void* data, std::size_t size, std::size_t& written) noexcept {
  written = 0;
  if (size == 0) return 0;
  // Taken once per call, before any byte goes out, and not used up by an empty write.
  if (const int fault = TakeFault(FaultPoint::Write)) return fault;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full pipe in non-blocking mode: wait as a blocking write would,
      // rather than give up part way through.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (const int error = WaitUntilWritable(fd)) return error;
        continue;
      }
      return errno;
    }
    // No progress on a non-empty request: ending with EIO keeps the loop from spinning.
    if (n == 0) return EIO;
    // If 4 of 10 bytes were taken, the next write starts at offset 4 and asks for 6.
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
