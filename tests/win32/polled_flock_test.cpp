#include "win32/polled_flock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_directory.h"

using namespace win32;

namespace {

using Clock = std::chrono::steady_clock;

// A wait that ends long before this is bounded; one that has not ended by
// then is not.
constexpr std::int64_t kLimit = 300'000'000;
constexpr auto kBounded = std::chrono::seconds(10);

// A lock file held exclusively by this process (its own open file) while the
// object lives.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
  }
  ~HeldLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }
  void Release() { ::flock(fd_, LOCK_UN); }
  bool Retake() { return ::flock(fd_, LOCK_EX) == 0; }

 private:
  int fd_;
  bool held_ = false;
};

// The POSIX timers of this process (/proc/self/timers).
int TimerCount() {
  std::ifstream timers("/proc/self/timers");
  int count = 0;
  for (std::string line; std::getline(timers, line);) {
    if (line.rfind("ID:", 0) == 0) ++count;
  }
  return count;
}

}  // namespace

// A free lock is taken at once; one the holder lets go is taken soon after;
// one the holder keeps ends the wait at its limit with ETIMEDOUT, and the
// descriptor holds nothing then.
TEST(PolledFlock, TakesTheLockOnceFreeOrEndsAtTheLimit) {
  TempDirectory dir;
  const std::string path = dir.Path("lock");
  HeldLock holder(path);
  ASSERT_TRUE(holder.Held());
  const int waiter = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(waiter, 0);
  constexpr std::int64_t kLong = 60'000'000'000;
  for (const int operation : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(operation == LOCK_SH ? "shared" : "exclusive");
    const auto start = Clock::now();
    EXPECT_EQ(FlockWithin(waiter, operation, kLimit), ETIMEDOUT);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::nanoseconds(kLimit));
    EXPECT_LT(waited, kBounded);
    EXPECT_EQ(::flock(waiter, LOCK_SH | LOCK_NB), -1);  // still the holder's

    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      holder.Release();
    });
    EXPECT_EQ(FlockWithin(waiter, operation, kLong), 0);
    release.join();
    ASSERT_EQ(::flock(waiter, LOCK_UN), 0);
    EXPECT_EQ(FlockWithin(waiter, operation, kLong), 0);  // free: at once
    ASSERT_EQ(::flock(waiter, LOCK_UN), 0);
    ASSERT_TRUE(holder.Retake());
  }
  ::close(waiter);
}

namespace {

// The signal an earlier way of bounding the wait took over, and that hosts
// use for their own ends.
int HostSignal() { return SIGRTMAX - 3; }

std::atomic<int> handled{0};
void CountHandled(int) { ++handled; }

sigjmp_buf leave;
void LeaveTheWait(int) { siglongjmp(leave, 1); }

// Sends the host's signal to the process count times, a millisecond apart,
// from a thread of its own: the signals arrive while the wait goes on.
void SendDuringTheWait(int count) {
  std::thread([count] {
    for (int sent = 0; sent < count; ++sent) {
      ::kill(::getpid(), HostSignal());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }).detach();
}

// What a host did with its signals: set up before the wait, and checked
// after it (0, or a text saying what went wrong).
struct Host {
  const char* name;
  const char* (*prepare)();
  const char* (*check)();
};

constexpr int kSent = 20;

const char* HandlerIs(void (*expected)(int), int flags) {
  struct sigaction now = {};
  ::sigaction(HostSignal(), nullptr, &now);
  if (now.sa_handler != expected) return "the host's disposition was changed";
  if ((now.sa_flags & SA_RESTART) != (flags & SA_RESTART)) return "the host's flags were changed";
  return nullptr;
}

const char* Install(void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return ::sigaction(HostSignal(), &action, nullptr) == 0 ? nullptr : "sigaction";
}

const char* AllHandled() {
  for (int tries = 0; tries < 200 && handled < kSent; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return handled == kSent ? nullptr : "the host's handler missed signals";
}

std::atomic<int> waited{0};
int signalFd = -1;

const Host kHosts[] = {
    {"its own handler",
     []() -> const char* {
       if (const char* fault = Install(&CountHandled, 0)) return fault;
       SendDuringTheWait(kSent);
       return nullptr;
     },
     [] {
       if (const char* fault = HandlerIs(&CountHandled, 0)) return fault;
       return AllHandled();
     }},
    {"its own handler with SA_RESTART",
     []() -> const char* {
       if (const char* fault = Install(&CountHandled, SA_RESTART)) return fault;
       SendDuringTheWait(kSent);
       return nullptr;
     },
     [] {
       if (const char* fault = HandlerIs(&CountHandled, SA_RESTART)) return fault;
       return AllHandled();
     }},
    {"SIG_IGN",
     []() -> const char* {
       if (const char* fault = Install(SIG_IGN, 0)) return fault;
       SendDuringTheWait(kSent);
       return nullptr;
     },
     [] { return HandlerIs(SIG_IGN, 0); }},
    {"SIG_DFL, as daemons reset it", [] { return Install(SIG_DFL, 0); },
     [] { return HandlerIs(SIG_DFL, 0); }},
    {"every signal blocked, taken with sigwait",
     []() -> const char* {
       sigset_t all;
       sigfillset(&all);
       if (::pthread_sigmask(SIG_BLOCK, &all, nullptr) != 0) return "pthread_sigmask";
       std::thread([] {
         sigset_t one;
         sigemptyset(&one);
         sigaddset(&one, HostSignal());
         for (int taken = 0; taken < kSent; ++taken) {
           int signal = 0;
           if (::sigwait(&one, &signal) == 0) ++waited;
         }
       }).detach();
       SendDuringTheWait(kSent);
       return nullptr;
     },
     []() -> const char* {
       sigset_t mask;
       ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
       if (!sigismember(&mask, HostSignal()) || !sigismember(&mask, SIGALRM)) {
         return "the waiting thread's mask was changed";
       }
       for (int tries = 0; tries < 200 && waited < kSent; ++tries) {
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
       }
       return waited == kSent ? nullptr : "sigwait missed signals";
     }},
    {"the signal blocked, taken with signalfd",
     []() -> const char* {
       sigset_t one;
       sigemptyset(&one);
       sigaddset(&one, HostSignal());
       if (::pthread_sigmask(SIG_BLOCK, &one, nullptr) != 0) return "pthread_sigmask";
       signalFd = ::signalfd(-1, &one, SFD_CLOEXEC | SFD_NONBLOCK);
       SendDuringTheWait(kSent);
       return signalFd >= 0 ? nullptr : "signalfd";
     },
     []() -> const char* {
       int read = 0;
       for (int tries = 0; tries < 200 && read < kSent; ++tries) {
         signalfd_siginfo info;
         while (::read(signalFd, &info, sizeof info) == sizeof info) ++read;
         if (read < kSent) std::this_thread::sleep_for(std::chrono::milliseconds(10));
       }
       return read == kSent ? nullptr : "signalfd missed signals";
     }},
    {"its own timer signalling every 10 ms",
     []() -> const char* {
       if (const char* fault = Install(&CountHandled, 0)) return fault;
       sigevent event = {};
       event.sigev_notify = SIGEV_SIGNAL;
       event.sigev_signo = HostSignal();
       timer_t timer;
       if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return "timer_create";
       itimerspec every = {{0, 10'000'000}, {0, 10'000'000}};
       return ::timer_settime(timer, 0, &every, nullptr) == 0 ? nullptr : "timer_settime";
     },
     []() -> const char* {
       if (const char* fault = HandlerIs(&CountHandled, 0)) return fault;
       if (TimerCount() != 1) return "a timer other than the host's";
       return handled >= 10 ? nullptr : "the host's timer signals went missing";
     }},
};

}  // namespace

// Whatever the host does with its signals (its own handler for the signal an
// earlier way of waiting took, SA_RESTART, SIG_IGN, SIG_DFL, every signal
// blocked and taken by sigwait or signalfd, its own timer), the wait ends at
// its limit, the host's disposition and mask stay as they were, it gets
// every signal it was sent, and the wait leaves no timer behind. Each host
// is a process of its own.
TEST(PolledFlock, TheWaitTakesNoSignalOrTimerOfItsHost) {
  TempDirectory dir;
  const std::string path = dir.Path("lock");
  HeldLock holder(path);
  ASSERT_TRUE(holder.Held());
  for (const Host& host : kHosts) {
    SCOPED_TRACE(host.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        ::_exit(1);
      };
      if (const char* fault = host.prepare()) fail(fault);
      const int timers = TimerCount();
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      const auto start = Clock::now();
      if (FlockWithin(fd, LOCK_EX, kLimit) != ETIMEDOUT) fail("not ETIMEDOUT");
      const auto spent = Clock::now() - start;
      if (spent < std::chrono::nanoseconds(kLimit) || spent > kBounded) fail("not bounded");
      if (TimerCount() != timers) fail("a timer left behind");
      if (const char* fault = host.check()) fail(fault);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
  }
}

// A host that leaves a wait with alarm and siglongjmp leaves nothing of it
// behind: no timer, its mask as it was, and the next wait is bounded as
// before.
TEST(PolledFlock, AHostThatJumpsOutOfTheWaitFindsNothingLeft) {
  TempDirectory dir;
  const std::string path = dir.Path("lock");
  HeldLock holder(path);
  ASSERT_TRUE(holder.Held());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct sigaction action = {};
    action.sa_handler = &LeaveTheWait;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &before);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (sigsetjmp(leave, 1) == 0) {
      ::alarm(1);
      FlockWithin(fd, LOCK_EX, 60'000'000'000);
      ::_exit(2);  // the alarm should have ended it
    }
    sigset_t after;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
    if (sigismember(&after, SIGALRM) != sigismember(&before, SIGALRM)) ::_exit(3);
    if (TimerCount() != 0) ::_exit(4);
    const auto start = Clock::now();
    if (FlockWithin(fd, LOCK_EX, kLimit) != ETIMEDOUT) ::_exit(5);
    if (Clock::now() - start > kBounded) ::_exit(6);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "exit " + std::to_string(WEXITSTATUS(status)));
}
