#include "win32/process_start.h"

#include <csignal>

#include <signal.h>
#include <sys/prctl.h>

namespace win32 {

void PrepareProcess() noexcept {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
  // No core dump, and no ptrace or /proc/<pid>/mem for other processes of
  // the user: the memory holds passwords and session tokens.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace win32
