#include "win32/bounded_flock.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_directory.h"

using namespace win32;

// A wait queues behind the holder and gets the lock once it is let go; one
// whose holder keeps it ends at its limit with ETIMEDOUT, and the
// descriptor holds nothing then.
TEST(BoundedFlock, WaitsInTheQueueUntilTheLockIsFreeOrTheLimitPasses) {
  TempDirectory dir;
  const std::string path = dir.Path("lock");
  const int holder = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const int waiter = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_GE(waiter, 0);
  constexpr std::int64_t kLong = 60'000'000'000;
  for (const int operation : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(operation == LOCK_SH ? "shared" : "exclusive");
    EXPECT_EQ(FlockWithin(waiter, operation, kLong), 0);  // free: at once
    ASSERT_EQ(::flock(waiter, LOCK_UN), 0);

    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_EQ(FlockWithin(waiter, operation, 50'000'000), ETIMEDOUT);
    EXPECT_EQ(::flock(waiter, LOCK_SH | LOCK_NB), -1);  // still the holder's

    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::flock(holder, LOCK_UN);
    });
    EXPECT_EQ(FlockWithin(waiter, operation, kLong), 0);
    release.join();
    EXPECT_EQ(::flock(holder, LOCK_EX | LOCK_NB), -1);  // now the waiter's
    ASSERT_EQ(::flock(waiter, LOCK_UN), 0);
  }
  ::close(waiter);
  ::close(holder);
}
