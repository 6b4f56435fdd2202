#include <initializer_list>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "win32/file_handle.h"
#include "win32/last_error.h"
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

// Runs checks in a child of its own after PrepareProcess, of the standard
// descriptors only those in `closed` closed before it; the child's exit code is the number of the
// first check that failed, 0 when all held.
int ChildExitCode(std::initializer_list<int> closed, int (*checks)()) {
  const pid_t child = ::fork();
  if (child == 0) {
    // The others open, whatever the test process was started with.
    for (int fd = 0; fd <= 2; ++fd) {
      if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
    }
    for (int fd : closed) ::close(fd);
    win32::PrepareProcess();
    ::_exit(checks());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool IsDevNull(int fd) {
  struct stat held, null;
  return ::fstat(fd, &held) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(held.st_mode) &&
         held.st_rdev == null.st_rdev;
}

// A stream closed at start gets /dev/null in its place, so that no file
// opened later becomes that stream, but the process has no handle for it:
// output meant for it must not pass for written. A stream that was open
// keeps its handle.
TEST(PrepareProcess, AClosedStandardStreamHoldsDevNullAndHasNoHandle) {
  static constexpr win32::DWORD kStreams[] = {win32::STD_INPUT_HANDLE, win32::STD_OUTPUT_HANDLE,
                                              win32::STD_ERROR_HANDLE};
  struct Row {
    std::initializer_list<int> closed;
    int (*checks)();
  } rows[] = {
      {{1},
       [] {
         win32::SetLastError(0);
         if (!IsDevNull(1)) return 1;
         if (win32::GetStdHandle(kStreams[1]) != nullptr || win32::GetLastError() != 0) return 2;
         for (int fd : {0, 2}) {
           const win32::HANDLE handle = win32::GetStdHandle(kStreams[fd]);
           if (handle == nullptr || handle == win32::INVALID_HANDLE_VALUE) return 3;
         }
         return 0;
       }},
      {{0, 1, 2},
       [] {
         for (int fd = 0; fd <= 2; ++fd) {
           if (!IsDevNull(fd)) return 1;
           if (win32::GetStdHandle(kStreams[fd]) != nullptr) return 2;
           if (!win32::StartedWithoutStandardDescriptor(fd)) return 3;
         }
         const int next = ::open("/dev/null", O_RDONLY);
         return next > 2 ? 0 : 4;
       }},
      {{},
       [] {
         for (int fd = 0; fd <= 2; ++fd) {
           if (win32::StartedWithoutStandardDescriptor(fd)) return 1;
           if (win32::GetStdHandle(kStreams[fd]) == nullptr) return 2;
         }
         return win32::StartedWithoutStandardDescriptor(3) ? 3 : 0;
       }},
  };
  for (const Row& row : rows) {
    std::string closed;
    for (int fd : row.closed) closed += std::to_string(fd) + " ";
    EXPECT_EQ(ChildExitCode(row.closed, row.checks), 0) << "closed: " << closed;
  }
}

}  // namespace
