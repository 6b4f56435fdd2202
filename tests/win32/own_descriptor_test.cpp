#include "win32/own_descriptor.h"

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"

using namespace win32;

namespace {

TEST(OwnDescriptorTest, NamesTheDescriptorAnyRoadToItsFolderLeadsTo) {
  TempDirectory dir;
  const int fd = ::open(dir.Path("file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string number = std::to_string(fd);
  const int closed = ::dup(fd);
  ASSERT_GE(closed, 0);
  ::close(closed);
  ASSERT_EQ(::symlink(("/dev/fd/" + number).c_str(), dir.Path("mine").c_str()), 0);
  ASSERT_EQ(::symlink("/proc/self", dir.Path("self").c_str()), 0);
  ASSERT_EQ(::symlink(("self/fd/" + number).c_str(), dir.Path("relative").c_str()), 0);
  ASSERT_EQ(::symlink("file", dir.Path("plain").c_str()), 0);

  const struct {
    std::string path;
    int descriptor;
  } rows[] = {
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/proc/self/fd/" + number, fd},
      {"/proc/thread-self/fd/" + number, fd},
      {"/proc/" + std::to_string(::getpid()) + "/fd/" + number, fd},
      {"/dev/fd/" + number, fd},
      {dir.Path("mine"), fd},      // the user's link to one
      {dir.Path("relative"), fd},  // a relative text, read from the link's folder
      // Not one of this process's open descriptors:
      {"/proc/self/fd/" + std::to_string(closed), -1},  // closed
      {"/proc/self/fd/0" + number, -1},                 // no such entry
      {"/proc/self/fd/+" + number, -1},
      {"/proc/self/fd", -1},                             // the folder itself
      {"/proc/1/fd/" + number, ::getpid() == 1 ? fd : -1},  // another process's
      {dir.Path("file"), -1},
      {dir.Path("plain"), -1},  // a link to the file, not to the descriptor
      {dir.Path("missing"), -1},
      {"", -1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(OwnDescriptorNamed(row.path), row.descriptor) << row.path;
  }
  ::close(fd);
}

}  // namespace
