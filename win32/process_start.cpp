#include "win32/process_start.h"

#include <csignal>

#include <signal.h>

namespace win32 {

void PrepareProcess() noexcept {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace win32
