// For tests of what runs short of file descriptors: while one lives, the
// process may open no new descriptor (every open, pipe or copy fails with
// EMFILE), as at a too low RLIMIT_NOFILE. The limit is put back after.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

class DescriptorsTaken {
 public:
  DescriptorsTaken() {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
    // New descriptors take the lowest free number: a limit at that number
    // leaves none.
    const int lowestFree = ::dup(0);
    EXPECT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~DescriptorsTaken() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorsTaken(const DescriptorsTaken&) = delete;
  DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

 private:
  rlimit saved_{};
};
