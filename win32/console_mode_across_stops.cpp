#include "win32/console_mode_across_stops.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "win32/console_mode.h"
#include "win32/file_handle.h"

namespace win32 {
namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

// What the signal handler reads. Written before the handlers are installed
// and left alone until they are removed; only one object holds it at a time.
struct HeldTerminal {
  int fd = -1;
  termios found{};  // as the terminal was before the mode was set
  termios held{};   // with the mode set
  bool caught[kStopSignalCount] = {};
  struct sigaction previous[kStopSignalCount] = {};
};

HeldTerminal held;
std::atomic<bool> holding{false};

// Whether the process's group is the terminal's foreground group: only then
// are the terminal's settings its own to change.
bool InForeground() noexcept { return ::tcgetpgrp(held.fd) == ::getpgrp(); }

extern "C" void OnStopSignal(int signal);

void Catch(int signal) noexcept {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the interrupted read goes on after `fg`
  ::sigaction(signal, &action, nullptr);
}

// Gives the terminal back, stops the process as the default action does,
// and once continued catches the signal again and, in the foreground, sets
// the mode again. Only async-signal-safe calls.
extern "C" void OnStopSignal(int signal) {
  const int savedErrno = errno;
  if (InForeground()) ::tcsetattr(held.fd, TCSANOW, &held.found);

  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(signal, &stop, nullptr);
  // All three unblocked: the raised signal stops this thread's process here,
  // and a setting made from the background below is stopped by the system
  // (SIGTTOU, caught again) instead of changing the foreground job's terminal.
  sigset_t stops;
  sigemptyset(&stops);
  for (int each : kStopSignals) sigaddset(&stops, each);
  ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  ::raise(signal);  // to this thread: it does not go on until the process continues

  Catch(signal);
  if (InForeground()) ::tcsetattr(held.fd, TCSANOW, &held.held);
  errno = savedErrno;
}

}  // namespace

ConsoleModeAcrossStops::ConsoleModeAcrossStops(HANDLE console, DWORD mode) noexcept {
  const int fd = DescriptorOfHandle(console);
  termios found{};
  if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &found) != 0) return;  // no console
  if (holding.exchange(true)) {
    SetConsoleMode(console, mode);
    return;
  }
  holding_ = true;
  if (!SetConsoleMode(console, mode) || ::tcgetattr(fd, &held.held) != 0) {
    holding.store(false);
    holding_ = false;
    return;
  }
  held.fd = fd;
  held.found = found;
  for (std::size_t i = 0; i != kStopSignalCount; ++i) {
    held.caught[i] = false;
    if (::sigaction(kStopSignals[i], nullptr, &held.previous[i]) != 0) continue;
    // A handler of the process's own, or a signal it ignores: left as it is.
    if ((held.previous[i].sa_flags & SA_SIGINFO) != 0 || held.previous[i].sa_handler != SIG_DFL) {
      continue;
    }
    Catch(kStopSignals[i]);
    held.caught[i] = true;
  }
}

ConsoleModeAcrossStops::~ConsoleModeAcrossStops() {
  if (!holding_) return;
  for (std::size_t i = 0; i != kStopSignalCount; ++i) {
    if (held.caught[i]) ::sigaction(kStopSignals[i], &held.previous[i], nullptr);
  }
  held.fd = -1;
  holding.store(false);
}

}  // namespace win32
