#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "win32/process_start.h"

namespace {

// In a child of its own, so that the test process stays dumpable: the child
// answers through its exit code whether the start-up left it dumpable.
TEST(PrepareProcess, MakesTheProcessNotDumpable) {
  ASSERT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "a test process starts dumpable";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    win32::PrepareProcess();
    ::_exit(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "still dumpable after PrepareProcess";
}

}  // namespace
