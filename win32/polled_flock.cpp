#include "win32/polled_flock.h"

#include <cerrno>
#include <random>

#include <sys/file.h>
#include <time.h>

namespace win32 {
namespace {

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Sleeps until the monotonic clock shows the given time. A signal the host
// takes meanwhile runs its handler and the sleep goes on: the host's
// handlers and masks are the host's.
void SleepUntil(std::int64_t nanoseconds) {
  const timespec until{static_cast<time_t>(nanoseconds / 1'000'000'000),
                       static_cast<long>(nanoseconds % 1'000'000'000)};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// The bound of the first pause between two tries, and the longest: short
// enough that a lock let go is taken within a few milliseconds, long enough
// that waiters cost next to nothing. The bound doubles with every try up to
// the longest, and each pause is drawn at random between half the bound and
// the bound, so that waiters that started together do not try in step.
constexpr std::int64_t kFirstPause = 1'000'000;
constexpr std::int64_t kLongestPause = 20'000'000;

std::int64_t NextPause(std::int64_t& pause) {
  thread_local std::minstd_rand draw(static_cast<unsigned>(MonotonicNanoseconds()));
  pause = pause * 2 > kLongestPause ? kLongestPause : pause * 2;
  return pause / 2 + static_cast<std::int64_t>(draw() % static_cast<unsigned>(pause / 2 + 1));
}

}  // namespace

int FlockWithin(int fd, int operation, std::int64_t limitNanoseconds) noexcept {
  const std::int64_t deadline = MonotonicNanoseconds() + limitNanoseconds;
  std::int64_t pause = kFirstPause / 2;
  while (::flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    const std::int64_t now = MonotonicNanoseconds();
    if (now >= deadline) return ETIMEDOUT;
    const std::int64_t wake = now + NextPause(pause);
    SleepUntil(wake < deadline ? wake : deadline);
  }
  return 0;
}

}  // namespace win32
