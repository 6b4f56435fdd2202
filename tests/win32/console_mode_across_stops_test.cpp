#include "win32/console_mode_across_stops.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "win32/console_mode.h"
#include "win32/file_handle.h"

using namespace win32;

namespace {

// A new pseudo-terminal: its master and the path of its other end.
struct PseudoTerminal {
  int master = -1;
  const char* name = nullptr;

  PseudoTerminal() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) name = ::ptsname(master);
  }
  ~PseudoTerminal() {
    if (master >= 0) ::close(master);
  }
};

bool EchoOn(int fd) {
  termios settings{};
  return ::tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
}

extern "C" void OwnHandler(int) {}

// In a child of its own: a session whose controlling terminal is the
// pseudo-terminal's other end, as standard input; runs the body and ends
// with its exit code.
template <typename Body>
pid_t InSessionOfItsOwn(const PseudoTerminal& terminal, Body body) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ::setsid();
  const int fd = ::open(terminal.name, O_RDWR);  // becomes the controlling terminal
  if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(100);
  ::_exit(body());
}

// The mode with echo cleared, as the password prompt asks.
DWORD HiddenMode(HANDLE input) {
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  return mode & ~ENABLE_ECHO_INPUT;
}

// A shell's part in job control, in the child: runs the body as a job of its
// own in the foreground; once the job stopped, checks that the terminal has
// echo on, continues the job in the foreground or the background, and ends
// with the job's exit code (110 and up when the job did not stop or end).
template <typename Body>
int RunStoppedJob(bool foreground, Body body) {
  std::signal(SIGTTOU, SIG_IGN);  // a shell may take the terminal back
  const pid_t job = ::fork();
  if (job == 0) {
    std::signal(SIGTTOU, SIG_DFL);
    ::setpgid(0, 0);
    // Into the foreground, as a shell's child puts itself (SIGTTOU blocked:
    // it is still in the background until then).
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
    ::tcsetpgrp(0, ::getpid());
    ::sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    ::_exit(body());
  }
  ::setpgid(job, job);
  int status = 0;
  if (::waitpid(job, &status, WUNTRACED) != job || !WIFSTOPPED(status)) return 110;
  if (WSTOPSIG(status) != SIGTSTP) return 111;
  if (!EchoOn(0)) return 112;  // the terminal as the job found it
  if (!foreground) ::tcsetpgrp(0, ::getpgrp());
  ::kill(job, SIGCONT);
  if (::waitpid(job, &status, 0) != job || !WIFEXITED(status)) return 113;
  if (!foreground && !EchoOn(0)) return 114;  // the shell's terminal untouched
  return WEXITSTATUS(status);
}

TEST(ConsoleModeAcrossStops, AStopGivesTheTerminalBackAndFgHidesAgain) {
  for (const bool foreground : {true, false}) {
    SCOPED_TRACE(foreground ? "fg" : "bg");
    PseudoTerminal terminal;
    ASSERT_NE(terminal.name, nullptr);
    const pid_t child = InSessionOfItsOwn(terminal, [foreground] {
      return RunStoppedJob(foreground, [foreground] {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (!EchoOn(0)) return 101;
        const ConsoleModeAcrossStops hidden(input, HiddenMode(input));
        if (EchoOn(0)) return 102;
        ::kill(::getpid(), SIGTSTP);  // as Ctrl+Z sends it
        // Continued: in the foreground echo is off again before anything
        // goes on; in the background the terminal is left to the shell.
        return EchoOn(0) == !foreground ? 0 : 103;
      });
    });
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(ConsoleModeAcrossStops, OnlyDefaultDispositionsAreTakenAndAllArePutBack) {
  PseudoTerminal terminal;
  ASSERT_NE(terminal.name, nullptr);
  const pid_t child = InSessionOfItsOwn(terminal, [] {
    // SIGTSTP at its default, SIGTTIN ignored (as a shell without job
    // control starts a job), SIGTTOU with a handler of the program's own.
    std::signal(SIGTTIN, SIG_IGN);
    std::signal(SIGTTOU, OwnHandler);
    const auto handler = [](int signal) {
      struct sigaction action = {};
      ::sigaction(signal, nullptr, &action);
      return action.sa_handler;
    };
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    {
      const ConsoleModeAcrossStops hidden(input, HiddenMode(input));
      if (handler(SIGTSTP) == SIG_DFL || handler(SIGTSTP) == SIG_IGN) return 101;
      if (handler(SIGTTIN) != SIG_IGN || handler(SIGTTOU) != OwnHandler) return 102;
      // A second one while the first lives sets the mode and takes nothing.
      const ConsoleModeAcrossStops again(input, HiddenMode(input));
      if (EchoOn(0)) return 103;
    }
    if (handler(SIGTSTP) != SIG_DFL || handler(SIGTTIN) != SIG_IGN ||
        handler(SIGTTOU) != OwnHandler) {
      return 104;
    }
    // The mode stays as set: the caller turns echo on again.
    return EchoOn(0) ? 105 : 0;
  });
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ConsoleModeAcrossStops, NoTerminalNoChange) {
  // A pipe is no console: the mode cannot be set and no signal is taken.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[0], 0);
    const ConsoleModeAcrossStops hidden(GetStdHandle(STD_INPUT_HANDLE), 0);
    struct sigaction action = {};
    ::sigaction(SIGTSTP, nullptr, &action);
    ::_exit(action.sa_handler == SIG_DFL ? 0 : 1);
  }
  ::close(ends[0]);
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
