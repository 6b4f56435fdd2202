#include "win32/shared_place_ownership.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "acl_support.h"
#include "temp_directory.h"

using namespace win32;

namespace {

void Folder(const std::string& path, mode_t mode) {
  std::filesystem::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

}  // namespace

// "machine" is the shared place's first own folder; "top" the last folder
// above it.
TEST(SharedPlaceOwnership, NobodyElseMayWriteTheSharedPlacesOwnEntries) {
  TempDirectory dir;
  struct Row {
    const char* name;
    mode_t top;
    mode_t machine;
    mode_t registry;
    mode_t hive;
    PlaceFault fault;
    const char* at;  // the entry at fault, below the test's folder
  } rows[] = {
      {"the modes the library makes", 0755, 0755, 0755, 0644, PlaceFault::None, ""},
      {"a hive only its owner reads", 0700, 0700, 0700, 0600, PlaceFault::None, ""},
      {"a folder above at 0775", 0775, 0755, 0755, 0644, PlaceFault::None, ""},
      {"a sticky folder above everyone may write", 01777, 0755, 0755, 0644, PlaceFault::None, ""},
      {"a folder above everyone may write", 0777, 0755, 0755, 0644, PlaceFault::OthersMayWrite,
       "top"},
      {"a sticky registry folder everyone may write", 0755, 0755, 01777, 0644,
       PlaceFault::OthersMayWrite, "top/machine/registry"},
      {"a registry folder everyone may write", 0755, 0755, 0777, 0644, PlaceFault::OthersMayWrite,
       "top/machine/registry"},
      // The test's group is root's private group or the user's: its
      // write adds no one (a state folder made under umask 002).
      {"a state folder its private group may write", 0755, 0775, 0755, 0644, PlaceFault::None,
       ""},
      {"a hive its private group may write", 0755, 0755, 0755, 0664, PlaceFault::None, ""},
      {"a hive everyone may write", 0755, 0755, 0755, 0666, PlaceFault::OthersMayWrite,
       "top/machine/registry/hive"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Folder(dir.Path("top"), row.top);
    Folder(dir.Path("top/machine"), row.machine);
    Folder(dir.Path("top/machine/registry"), row.registry);
    WriteText(dir.Path("top/machine/registry/hive"), "x");
    ASSERT_EQ(::chmod(dir.Path("top/machine/registry/hive").c_str(), row.hive), 0);
    PlaceFinding finding;
    EXPECT_EQ(JudgeSharedPlace(dir.Path("top/machine/registry/hive"), dir.Path("top").size(),
                               finding),
              0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
  }
  // What is not there yet is not judged.
  PlaceFinding finding;
  EXPECT_EQ(JudgeSharedPlace(dir.Path("top/machine/registry/new/hive"), dir.Path("top").size(),
                             finding),
            0);
  EXPECT_EQ(finding.fault, PlaceFault::None);
}

// Write an ACL grants another user or a group not the user's alone counts
// on the shared place's own entries as on the user's.
TEST(SharedPlaceOwnership, WriteAnAclGrantsIsRefused) {
  TempDirectory dir;
  Folder(dir.Path("top/machine/registry"), 0755);
  WriteText(dir.Path("top/machine/registry/hive"), "x");
  ASSERT_EQ(::chmod(dir.Path("top/machine/registry/hive").c_str(), 0644), 0);
  struct Row {
    const char* name;
    const char* at;
    AclEntry named;
    PlaceFault fault;
  } rows[] = {
      {"another user may write the state folder", "top/machine", {AclEntry::NamedUser, 7, 2000},
       PlaceFault::UserMayWrite},
      {"a group the system states nothing of may write the hive", "top/machine/registry/hive",
       {AclEntry::NamedGroup, 6, 3999999}, PlaceFault::GroupMayWrite},
      {"another user may read the hive", "top/machine/registry/hive",
       {AclEntry::NamedUser, 4, 2000}, PlaceFault::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int error = SetAccessAcl(dir.Path(row.at), 7, 5, 5, {row.named}, 7);
    if (error == ENOTSUP) GTEST_SKIP() << "the test's file system keeps no ACL";
    ASSERT_EQ(error, 0);
    PlaceFinding finding;
    EXPECT_EQ(JudgeSharedPlace(dir.Path("top/machine/registry/hive"), dir.Path("top").size(),
                               finding),
              0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
    ASSERT_EQ(::removexattr(dir.Path(row.at).c_str(), "system.posix_acl_access"), 0);
  }
}

// Root's entries are shared places' own for every user, where the user's own
// places take only the user's; another user's are neither.
TEST(SharedPlaceOwnership, RootsOrTheUsersOwnEntriesOnly) {
  PlaceFinding finding;
  EXPECT_EQ(JudgeSharedPlace("/etc/passwd", 4, finding), 0);
  EXPECT_EQ(finding.fault, PlaceFault::None);
  if (::geteuid() != 0) {
    EXPECT_EQ(JudgePlace("/etc/passwd", 4, finding), 0);
    EXPECT_EQ(finding.fault, PlaceFault::Owner);  // beside it: the user's own rule
  }
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDirectory dir;
  Folder(dir.Path("top/machine"), 0755);
  WriteText(dir.Path("top/machine/hive"), "x");
  for (const char* entry : {"top/machine", "top/machine/hive"}) {
    SCOPED_TRACE(entry);
    ASSERT_EQ(::chown(dir.Path(entry).c_str(), 65534, 65534), 0);
    EXPECT_EQ(JudgeSharedPlace(dir.Path("top/machine/hive"), dir.Path("top").size(), finding), 0);
    EXPECT_EQ(finding.fault, PlaceFault::Owner);
    EXPECT_EQ(finding.path, dir.Path(entry));
    EXPECT_EQ(finding.owner, 65534u);
    ASSERT_EQ(::chown(dir.Path(entry).c_str(), 0, 0), 0);
  }
}
