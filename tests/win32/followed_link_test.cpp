#include "win32/followed_link.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"

using namespace win32;

namespace {

// The kernel's rule (fs.protected_symlinks): only a link in a sticky,
// world-writable folder is ever refused, and then only to a follower who owns
// neither the link nor, through the link's owner, the folder.
TEST(MayFollowLink, RefusesOnlyAnotherUsersLinkInASharedFolder) {
  constexpr unsigned kUser = 1000, kOther = 65534, kRoot = 0;
  const struct {
    unsigned linkOwner, folderMode, folderOwner, follower;
    bool allowed;
  } rows[] = {
      {kOther, 01777, kRoot, kUser, false},          // /tmp: planted by another user
      {kOther, S_IFDIR | 01777, kRoot, kUser, false},  // the type bits change nothing
      {kOther, 01777, kRoot, kRoot, false},          // root is held to it too
      {kRoot, 01777, kOther, kUser, false},          // root's link in another's shared folder
      {kOther, 01733, kRoot, kUser, false},          // world-writable without being readable
      {kUser, 01777, kRoot, kUser, true},            // the follower's own link
      {kOther, 01777, kOther, kUser, true},          // the folder's owner's link
      {kOther, 00777, kRoot, kUser, true},           // not sticky
      {kOther, 01775, kRoot, kUser, true},           // sticky, writable by its group only
      {kOther, 01755, kRoot, kUser, true},           // an ordinary folder
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "link " << row.linkOwner << ", folder 0" << std::oct
                                    << row.folderMode << std::dec << " of " << row.folderOwner
                                    << ", follower " << row.follower);
    EXPECT_EQ(MayFollowLink(row.linkOwner, row.folderMode, row.folderOwner, row.follower),
              row.allowed);
  }
}

class ReadLinkInFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::open(dir.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder_, 0);
  }
  void TearDown() override { ::close(folder_); }

  int Read(const std::string& name) { return ReadLinkInFolder(folder_, name, isLink, text); }

  TempDirectory dir;
  int folder_ = -1;
  bool isLink = true;
  std::string text;
};

TEST_F(ReadLinkInFolderTest, ReadsALinkWithoutFollowingIt) {
  ASSERT_EQ(::symlink("../elsewhere", dir.Path("link").c_str()), 0);
  WriteText(dir.Path("file"), "x");
  EXPECT_EQ(Read("link"), 0);
  EXPECT_TRUE(isLink);
  EXPECT_EQ(text, "../elsewhere");
  for (const char* name : {"file", "missing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Read(name), 0);
    EXPECT_FALSE(isLink);
  }
  EXPECT_EQ(Read("file/below"), ENOTDIR);
}

// Staging a link of another user takes root.
TEST_F(ReadLinkInFolderTest, RefusesAnotherUsersLinkInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ASSERT_EQ(::chmod(dir.Path().c_str(), 01777), 0);
  ASSERT_EQ(::symlink("/etc/passwd", dir.Path("planted").c_str()), 0);
  ASSERT_EQ(::lchown(dir.Path("planted").c_str(), 65534, 65534), 0);
  EXPECT_EQ(Read("planted"), EACCES);
  EXPECT_FALSE(isLink);

  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);  // no longer sticky
  EXPECT_EQ(Read("planted"), 0);
  EXPECT_TRUE(isLink);
  EXPECT_EQ(text, "/etc/passwd");
}

}  // namespace
