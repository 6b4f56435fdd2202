#include "win32/process_start.h"

#include <csignal>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace win32 {

void PrepareProcess() noexcept {
  // A closed standard descriptor would be handed to the next file opened
  // (the control-event pipe, a socket) and taken for the standard stream.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
  // No core dump, and no ptrace or /proc/<pid>/mem for other processes of
  // the user: the memory holds passwords and session tokens.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace win32
