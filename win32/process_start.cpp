#include "win32/process_start.h"

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace win32 {
namespace {

// Bit n: descriptor n was closed at start.
std::atomic<unsigned> closedAtStart{0};

}  // namespace

void PrepareProcess() noexcept {
  // A closed standard descriptor would be handed to the next file opened
  // (the control-event pipe, a socket) and taken for the standard stream.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      closedAtStart.fetch_or(1u << fd);
    }
  }
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
  // No core dump, and no ptrace or /proc/<pid>/mem for other processes of
  // the user: the memory holds passwords and session tokens.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

bool StartedWithoutStandardDescriptor(int descriptor) noexcept {
  return descriptor >= 0 && descriptor <= 2 && (closedAtStart.load() & (1u << descriptor)) != 0;
}

}  // namespace win32
