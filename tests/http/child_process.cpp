/*
 * Starts programs with posix_spawnp and reads their output through a pipe. Both ways of running
 * one go through Spawn, which returns a process id that its caller must reap: RunProgram waits for
 * it at once, a ChildProcess keeps it for Wait or the destructor. Output collects in pending_
 * until ReadLine can cut a line from it, and output_ turns -1 once the output has ended. After the
 * process is reaped, reaped_ prevents a second wait for its id and status_ keeps the result.
 */
#include "tests/http/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// The pointers borrow the strings' own storage, so the texts must outlive the array and stay
// unchanged. The null at the end is how the spawned program finds where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns with the given descriptors as standard input and output (-1 keeps
// the test's own).
int Spawn(std::vector<std::string> arguments, std::vector<std::string> environment, int input,
          int output) {
  // Its own process group, so that stopping it reaches what it started
  // (faketime, for one, runs its command as a child).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made on 0 and 1 lose the close-on-exec flag, so the child keeps them while the
  // flagged originals close by themselves.
  if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  // The extra entries come first, so that they win over the test's own.
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  // Taken only after the last entry is appended: a growing vector moves its strings, which would
  // leave earlier pointers dangling.
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("cannot start " + arguments[0]);
  return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  pid_ = Spawn(arguments, environment, in[0], out[1]);
  // The parent must drop the child's ends. With its own copy of the write end open, reading the
  // output would never meet its end.
  close(in[0]);
  close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

ChildProcess::~ChildProcess() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (!reaped_) {
    for (int i = 0; i < 20 && !reaped_; ++i) {
      if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!reaped_) {
      // The negative id addresses the whole group, whose id equals pid_ because Spawn asked for
      // group 0.
      kill(-pid_, SIGTERM);
      waitpid(pid_, &status_, 0);
    }
  }
  if (output_ >= 0) close(output_);
}

std::string ChildProcess::ReadLine(int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    // Searched before the clock is looked at, so lines already buffered are returned even when the
    // time is up. With "a\nb" pending, "a" is returned and "b" stays for the next call.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || output_ < 0) return std::string();
    pollfd descriptor{output_, POLLIN, 0};
    // A time-out or an interrupted poll goes round again. The time left is worked out anew from
    // the fixed deadline, so interruptions do not prolong the wait.
    if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(output_, buffer, sizeof buffer);
    // At the end of the output, a last line without a line end is still handed out, once; later
    // calls return empty.
    if (count <= 0) {
      close(output_);
      output_ = -1;
      std::string rest;
      rest.swap(pending_);
      return rest;
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
  }
}

// Lines that do not match are dropped. An empty result from ReadLine may be just a blank line, so
// the search stops early only when the output is closed and nothing is pending.
std::string ChildProcess::ReadLineContaining(const std::string& text, int timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string line = ReadLine(timeoutSeconds);
    if (line.find(text) != std::string::npos) return line;
    if (output_ < 0 && pending_.empty()) break;
  }
  return std::string();
}

int ChildProcess::Wait() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (!reaped_) {
    waitpid(pid_, &status_, 0);
    reaped_ = true;
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int RunProgram(const std::vector<std::string>& arguments, const std::string& outputFile) {
  int output = -1;
  if (!outputFile.empty()) output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int pid = Spawn(arguments, {}, devNull, output);
  if (output >= 0) close(output);
  close(devNull);
  int status = 0;
  // Without the retry, a signal interrupting the wait would leave status at 0, which reads as a
  // successful exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
