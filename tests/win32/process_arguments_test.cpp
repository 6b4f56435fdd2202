#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/module_path.h"
#include "win32/process_arguments.h"

using namespace win32;

namespace {

bool NotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Each step of the child's check, numbered for its exit code (0: all held).
int CheckWithoutProc() {
  if (::unshare(CLONE_NEWNS) != 0) return 10;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 11;
  if (::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return 12;
  std::vector<std::string> arguments{"before"};
  // Nothing kept: the failure of reading /proc, the arguments unchanged.
  SetLastError(0);
  if (GetProcessArguments(arguments) || !NotFound(GetLastError())) return 1;
  if (arguments != std::vector<std::string>{"before"}) return 2;
  // main's arguments, empty ones kept.
  char program[] = "oxl", empty[] = "", word[] = "GET";
  char* argv[] = {program, empty, word, nullptr};
  KeepMainArguments(3, argv);
  if (!GetProcessArguments(arguments)) return 3;
  if (arguments != std::vector<std::string>{"oxl", "", "GET"}) return 4;
  // The program's own path is not known.
  char16_t buffer[256];
  SetLastError(0);
  if (GetModuleFileNameW(nullptr, buffer, 256) != 0 || !NotFound(GetLastError())) {
    return 5;
  }
  return 0;
}

}  // namespace

TEST(GetProcessArguments, ReadsProcElseTakesMainsArguments) {
  // With /proc the process's own arguments, whatever main's kept.
  std::vector<std::string> arguments;
  ASSERT_TRUE(GetProcessArguments(arguments));
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments[0].find("oxl_win32_tests"), std::string::npos) << arguments[0];

  if (::geteuid() != 0) GTEST_SKIP() << "covering /proc needs root (a mount namespace of its own)";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(CheckWithoutProc());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed (10-12: the mount namespace)";
}
