/*
 * Gives the process's arguments as strings, read from /proc, or from the argc and argv kept
 * earlier when /proc/self/cmdline cannot be opened. The caller's vector is swapped in only on
 * success, so a failure leaves it as it was.
 */
#include "win32/process_arguments.h"

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "win32/win32_result.h"

namespace win32 {
namespace {

struct MainArguments {
  int count = -1;  // not kept
  char** values = nullptr;
};

MainArguments& Kept() {
  static MainArguments kept;
  return kept;
}

}  // namespace

void KeepMainArguments(int argc, char** argv) noexcept {
  // Only the pointer is kept, so argv must stay valid; the strings are copied at each later
  // request.
  if (argc >= 0 && argv != nullptr) Kept() = MainArguments{argc, argv};
}

BOOL GetProcessArguments(std::vector<std::string>& arguments) noexcept {
  try {
    // /proc/self/cmdline holds every argument followed by a NUL.
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      const MainArguments& kept = Kept();
      // Nothing was kept, so the errno saved from the open is reported.
      if (kept.count < 0) return FailErrno(error);
      std::vector<std::string> given(kept.values, kept.values + kept.count);
      arguments.swap(given);
      return TRUE;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        return FailErrno(error);
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::vector<std::string> split;
    std::size_t start = 0;
    while (start < bytes.size()) {
      std::size_t end = bytes.find('\0', start);
      // The search from `start` keeps empty arguments: "a\0\0b\0" gives "a", "" and "b". A last
      // piece without its NUL runs to the end.
      if (end == std::string::npos) end = bytes.size();
      split.emplace_back(bytes, start, end - start);
      start = end + 1;
    }
    arguments.swap(split);
    return TRUE;
  } catch (const std::bad_alloc&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace win32
