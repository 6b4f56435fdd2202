#include "win32/console.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "win32/code_page_conversion.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

std::atomic<UINT> inputCodePage{CP_UTF8};
std::atomic<UINT> outputCodePage{CP_UTF8};

BOOL SetCodePage(std::atomic<UINT>& page, UINT codePage) {
  if (codePage == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  page.store(codePage);
  return TRUE;
}

// Console control events. The signal handler only writes the signal's number
// into a pipe; a thread of its own reads it and runs the handlers, as Windows
// runs them on a thread it creates, so they may do anything.
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

std::atomic<int> signalPipeWriteEnd{-1};
std::atomic<bool> ignoreCtrlC{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

extern "C" void OnControlSignal(int signal) {
  if (signal == SIGINT && ignoreCtrlC.load()) return;
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(signal);
  const ssize_t written = ::write(signalPipeWriteEnd.load(), &byte, 1);
  static_cast<void>(written);  // a full pipe already holds events to run
  errno = savedErrno;
}

struct ControlHandlers {
  std::mutex mutex;
  std::vector<PHANDLER_ROUTINE> handlers;
  std::vector<void (*)()> exitHooks;
  bool installed = false;
  int readEnd = -1;
};

ControlHandlers& Handlers() {
  static ControlHandlers* handlers = new ControlHandlers();  // the dispatcher outlives statics
  return *handlers;
}

DWORD ControlTypeOf(int signal) {
  switch (signal) {
    case SIGINT:
      return CTRL_C_EVENT;
    case SIGQUIT:
      return CTRL_BREAK_EVENT;
    case SIGHUP:
      return CTRL_CLOSE_EVENT;
    default:
      return CTRL_SHUTDOWN_EVENT;
  }
}

void RunHandlers(int signal) {
  const DWORD type = ControlTypeOf(signal);
  std::vector<PHANDLER_ROUTINE> handlers;
  std::vector<void (*)()> exitHooks;
  {
    std::lock_guard<std::mutex> lock(Handlers().mutex);
    handlers = Handlers().handlers;
    exitHooks = Handlers().exitHooks;
  }
  bool handled = false;
  for (auto it = handlers.rbegin(); it != handlers.rend() && !handled; ++it) {
    handled = (*it)(type) != FALSE;
  }
  if (handled && (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT)) return;
  for (const auto hook : exitHooks) hook();
  // What Windows' default handler does, ending the process, done the way
  // this signal ends it, so that the parent sees the signal.
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::kill(::getpid(), signal);
}

// Written into the pipe when the process ends normally: the dispatcher then
// ends by itself, while the exit runs on, so that the exit need not wait for
// a sleeping thread to be woken and ended.
constexpr unsigned char kStopDispatcher = 0;

void StopDispatcher() {
  const unsigned char stop = kStopDispatcher;
  const ssize_t written = ::write(signalPipeWriteEnd.load(), &stop, 1);
  static_cast<void>(written);
}

void* DispatchControlEvents(void* /*unused*/) {
  const int readEnd = Handlers().readEnd;
  for (;;) {
    unsigned char signal;
    const ssize_t n = ::read(readEnd, &signal, 1);
    if (n == 1 && signal == kStopDispatcher) return nullptr;
    if (n == 1) {
      RunHandlers(signal);
    } else if (n == 0 || errno != EINTR) {
      return nullptr;
    }
  }
}

// Creates the pipe and the dispatching thread and catches the signals;
// 0 or an errno. Called once, under the handlers' lock.
int InstallSignalHandling(ControlHandlers& state) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  state.readEnd = ends[0];
  signalPipeWriteEnd.store(ends[1]);

  // The dispatcher blocks the signals, so that they reach the other threads.
  sigset_t blocked;
  sigset_t previous;
  sigemptyset(&blocked);
  for (int signal : kSignals) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t dispatcher;
  const int created = pthread_create(&dispatcher, &attributes, DispatchControlEvents, nullptr);
  pthread_attr_destroy(&attributes);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (created != 0) {
    signalPipeWriteEnd.store(-1);
    ::close(ends[0]);
    ::close(ends[1]);
    return created;
  }

  for (int signal : kSignals) {
    struct sigaction old = {};
    ::sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // ignored from the start: leave it so
    struct sigaction action = {};
    action.sa_handler = OnControlSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
  std::atexit(StopDispatcher);
  return 0;
}

// Catches the signals once; FALSE with the last error when that fails.
// Called under the handlers' lock.
BOOL EnsureInstalled(ControlHandlers& state) {
  if (state.installed) return TRUE;
  const int error = InstallSignalHandling(state);
  if (error != 0) {
    SetLastErrorFromErrno(error);
    return FALSE;
  }
  state.installed = true;
  return TRUE;
}

}  // namespace

UINT GetConsoleCP() noexcept { return inputCodePage.load(); }

UINT GetConsoleOutputCP() noexcept { return outputCodePage.load(); }

BOOL SetConsoleCP(UINT codePage) noexcept { return SetCodePage(inputCodePage, codePage); }

BOOL SetConsoleOutputCP(UINT codePage) noexcept { return SetCodePage(outputCodePage, codePage); }

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) noexcept {
  if (handler == nullptr) {
    ignoreCtrlC.store(add != FALSE);
    return TRUE;
  }
  ControlHandlers& state = Handlers();
  std::lock_guard<std::mutex> lock(state.mutex);
  try {
    if (add == FALSE) {
      for (auto it = state.handlers.rbegin(); it != state.handlers.rend(); ++it) {
        if (*it == handler) {
          state.handlers.erase(std::next(it).base());
          return TRUE;
        }
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!EnsureInstalled(state)) return FALSE;
    state.handlers.push_back(handler);
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL AddControlExitHook(void (*hook)()) noexcept {
  ControlHandlers& state = Handlers();
  std::lock_guard<std::mutex> lock(state.mutex);
  try {
    if (!EnsureInstalled(state)) return FALSE;
    state.exitHooks.push_back(hook);
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL GetCurrentConsoleFontEx(HANDLE /*output*/, BOOL /*maximumWindow*/,
                             CONSOLE_FONT_INFOEX* /*font*/) noexcept {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace win32
