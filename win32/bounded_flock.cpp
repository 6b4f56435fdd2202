#include "win32/bounded_flock.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <pthread.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace win32 {
namespace {

void Interrupted(int) {}

// Installs the handler once, without SA_RESTART, so that a flock the
// signal reaches returns EINTR.
void InstallHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action = {};
    action.sa_handler = &Interrupted;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(FlockWaitSignal(), &action, nullptr);
  });
}

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

timespec TimespecOf(std::int64_t nanoseconds) {
  if (nanoseconds < 1) nanoseconds = 1;
  return timespec{static_cast<time_t>(nanoseconds / 1'000'000'000),
                  static_cast<long>(nanoseconds % 1'000'000'000)};
}

// A timer that signals the calling thread when the limit has passed, and
// every 10 ms after it: a signal that comes just before the thread enters
// flock is followed by another that finds it waiting.
class ThreadTimer {
 public:
  ThreadTimer() = default;
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;
  ~ThreadTimer() {
    if (made_) ::timer_delete(timer_);
  }

  int Start(std::int64_t limitNanoseconds) {
    sigevent event = {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = FlockWaitSignal();
    event._sigev_un._tid = ::gettid();  // glibc names no macro for it
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return errno;
    made_ = true;
    itimerspec spec = {};
    spec.it_value = TimespecOf(limitNanoseconds);
    spec.it_interval = TimespecOf(10'000'000);
    return ::timer_settime(timer_, 0, &spec, nullptr) == 0 ? 0 : errno;
  }

 private:
  timer_t timer_{};
  bool made_ = false;
};

// Lets the signal reach the calling thread while it lives.
class SignalUnblocked {
 public:
  SignalUnblocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, FlockWaitSignal());
    ::pthread_sigmask(SIG_UNBLOCK, &set, &saved_);
  }
  SignalUnblocked(const SignalUnblocked&) = delete;
  SignalUnblocked& operator=(const SignalUnblocked&) = delete;
  ~SignalUnblocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

 private:
  sigset_t saved_;
};

}  // namespace

int FlockWaitSignal() noexcept { return SIGRTMAX - 3; }

int FlockWithin(int fd, int operation, std::int64_t limitNanoseconds) noexcept {
  // Most locks are free: taken without a timer.
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    InstallHandler();
    const std::int64_t deadline = MonotonicNanoseconds() + limitNanoseconds;
    const SignalUnblocked unblocked;
    ThreadTimer timer;
    if (const int error = timer.Start(limitNanoseconds)) return error;
    while (::flock(fd, operation) != 0) {
      if (errno != EINTR) return errno;
      // Another signal, or the timer's: only the limit ends the wait.
      if (MonotonicNanoseconds() >= deadline) return ETIMEDOUT;
    }
    return 0;
  }
  return 0;
}

}  // namespace win32
