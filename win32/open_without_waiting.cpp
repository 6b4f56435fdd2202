/*
 * Opens paths without hanging on a FIFO that has no writer. The open itself is always
 * non-blocking, and the regular-file functions then check the descriptor with fstat, not the path,
 * so what was checked is what is read. The stream function wraps the same descriptor.
 */
#include "win32/open_without_waiting.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

int OpenWithoutWaiting(const char* path, int flags, unsigned mode) noexcept {
  int fd = -1;
  do {
    fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const int statusFlags = ::fcntl(fd, F_GETFL);
  // Only the open had to be non-blocking: later reads and writes block as usual unless the caller
  // passed O_NONBLOCK.
  if (statusFlags != -1 && (flags & O_NONBLOCK) == 0) {
    ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK);
  }
  return fd;
}

namespace {

// OpenRegularFileForReading, with whether a refusal was that of a file that
// is no regular file.
int OpenRegular(const char* path, int extraFlags, bool& notRegular) noexcept {
  notRegular = false;
  const int fd = OpenWithoutWaiting(path, O_RDONLY | extraFlags);
  if (fd < 0) return -1;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EACCES;
    notRegular = true;
  }
  if (error == 0) return fd;
  ::close(fd);
  // Set after the close, which may itself change errno.
  errno = error;
  return -1;
}

}  // namespace

int OpenRegularFileForReading(const char* path, int extraFlags) noexcept {
  bool notRegular = false;
  return OpenRegular(path, extraFlags, notRegular);
}

std::FILE* OpenRegularFileStreamForReading(const char* path, int& error,
                                           bool& notRegular) noexcept {
  error = 0;
  const int fd = OpenRegular(path, 0, notRegular);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes it; on failure it is still open
  // and is closed here.
  std::FILE* stream = ::fdopen(fd, "r");
  if (stream == nullptr) {
    error = errno;
    ::close(fd);
  }
  return stream;
}

}  // namespace win32
