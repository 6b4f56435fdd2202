// Mounts for the tests of the file functions: a small tmpfs (a second file
// system) or a bind mount (one file system seen at two places), made in a
// child process with a mount namespace of its own, so that nobody else sees
// them and they go when the child ends, whatever becomes of the test. Only
// root may make them; without the right the test is to skip, saying why.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

struct TestMount {
  std::string source;  // the folder seen again, or empty for a new tmpfs
  std::string target;  // an existing folder
};

// What RunWithMounts reports.
enum class MountedRun { Passed, Failed, CannotMount };

// Makes the mounts in a child process of a namespace of its own and runs the
// body there; the body's failed assertions are printed by the child and make
// the run Failed.
inline MountedRun RunWithMounts(const std::vector<TestMount>& mounts,
                                const std::function<void()>& body) {
  constexpr int kCannotMount = 77;
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child < 0) return MountedRun::Failed;
  if (child == 0) {
    bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    for (const TestMount& m : mounts) {
      mounted = mounted && (m.source.empty()
                                ? ::mount("oxl-test", m.target.c_str(), "tmpfs", 0, "size=4m") == 0
                                : ::mount(m.source.c_str(), m.target.c_str(), nullptr, MS_BIND,
                                          nullptr) == 0);
    }
    if (!mounted) ::_exit(kCannotMount);
    body();
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return MountedRun::Failed;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotMount) return MountedRun::CannotMount;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? MountedRun::Passed : MountedRun::Failed;
}

// Runs body(other) with `other` a fresh folder on another file system than
// the folder `here`: in /dev/shm or /tmp when either is one (no right
// needed; the folder is removed afterwards), else on a tmpfs mounted at
// `spare`, an empty folder, by RunWithMounts.
inline MountedRun RunOnTwoFileSystems(const std::string& here, const std::string& spare,
                                      const std::function<void(const std::string&)>& body) {
  struct stat local;
  if (::stat(here.c_str(), &local) != 0) return MountedRun::Failed;
  for (const char* place : {"/dev/shm", "/tmp"}) {
    struct stat info;
    if (::stat(place, &info) != 0 || info.st_dev == local.st_dev) continue;
    std::string other = std::string(place) + "/oxl-w32-XXXXXX";
    if (::mkdtemp(other.data()) == nullptr) continue;
    body(other);
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
    return MountedRun::Passed;  // failed assertions are the test's own
  }
  return RunWithMounts({{"", spare}}, [&] { body(spare); });
}
