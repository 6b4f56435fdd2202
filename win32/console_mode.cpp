#include "win32/console_mode.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "win32/console.h"
#include "win32/file_handle.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// The settings of the terminal the process changed first, on a descriptor of
// its own, so that they can be put back whatever became of the handle.
struct SavedTerminal {
  std::mutex mutex;
  int fd = -1;
  termios settings{};
};

SavedTerminal& Saved() {
  static SavedTerminal* saved = new SavedTerminal();  // used by handlers at exit
  return *saved;
}

void RestoreTerminal() noexcept {
  SavedTerminal& saved = Saved();
  std::lock_guard<std::mutex> lock(saved.mutex);
  if (saved.fd >= 0) ::tcsetattr(saved.fd, TCSANOW, &saved.settings);
}

BOOL RestoreOnControlEvent(DWORD /*controlType*/) {
  RestoreTerminal();
  return FALSE;  // the next handler, and in the end the default, still run
}

// Saves the terminal's settings before the first change; the handler and the
// exit hook are added once.
void SaveBeforeFirstChange(int fd, const termios& settings) noexcept {
  {
    SavedTerminal& saved = Saved();
    std::lock_guard<std::mutex> lock(saved.mutex);
    if (saved.fd >= 0) return;
    saved.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (saved.fd < 0) return;
    saved.settings = settings;
  }
  SetConsoleCtrlHandler(RestoreOnControlEvent, TRUE);
  std::atexit(RestoreTerminal);
}

// The terminal behind the handle; -1 with ERROR_INVALID_HANDLE otherwise.
int TerminalOf(HANDLE console) noexcept {
  const int fd = DescriptorOfHandle(console);
  if (fd < 0 || !::isatty(fd)) return FailWith(-1, ERROR_INVALID_HANDLE);
  return fd;
}

}  // namespace

BOOL GetConsoleMode(HANDLE console, DWORD* mode) noexcept {
  const int fd = TerminalOf(console);
  if (fd < 0) return FALSE;
  if (mode == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return FailErrno(errno);
  DWORD bits = 0;
  if (settings.c_lflag & ISIG) bits |= ENABLE_PROCESSED_INPUT;
  if (settings.c_lflag & ICANON) bits |= ENABLE_LINE_INPUT;
  if (settings.c_lflag & ECHO) bits |= ENABLE_ECHO_INPUT;
  *mode = bits;
  return TRUE;
}

BOOL SetConsoleMode(HANDLE console, DWORD mode) noexcept {
  const int fd = TerminalOf(console);
  if (fd < 0) return FALSE;
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return FailErrno(errno);
  termios changed = settings;
  const auto set = [&changed](tcflag_t flag, bool on) {
    changed.c_lflag = on ? (changed.c_lflag | flag) : (changed.c_lflag & ~flag);
  };
  set(ISIG, (mode & ENABLE_PROCESSED_INPUT) != 0);
  set(ICANON, (mode & ENABLE_LINE_INPUT) != 0);
  set(ECHO, (mode & ENABLE_ECHO_INPUT) != 0);
  if (changed.c_lflag == settings.c_lflag) return TRUE;
  SaveBeforeFirstChange(fd, settings);
  if (::tcsetattr(fd, TCSANOW, &changed) != 0) return FailErrno(errno);
  return TRUE;
}

}  // namespace win32
