#include "win32/place_ownership.h"

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "acl_support.h"
#include "temp_directory.h"

using namespace win32;

namespace {

// A folder of the test with its mode set exactly.
void Folder(const std::string& path, mode_t mode) {
  std::filesystem::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A group another user of the user database belongs to (as primary group),
// or -1 when the database has no such user.
gid_t SharedGroup() {
  ::setpwent();
  gid_t shared = static_cast<gid_t>(-1);
  while (const passwd* entry = ::getpwent()) {
    if (entry->pw_uid != 0 && entry->pw_uid != ::geteuid()) {
      shared = entry->pw_gid;
      break;
    }
  }
  ::endpwent();
  return shared;
}

}  // namespace

TEST(PlaceOwnership, JudgesTheFoldersAboveAndTheProgramsOwn) {
  // The test's folder stands for a home below the system's sticky
  // temporary folder; "share" is the last folder above the program's own.
  TempDirectory dir;
  struct Row {
    const char* name;
    mode_t shared;  // the mode of home/share
    mode_t own;     // the mode of home/share/Own
    mode_t file;    // the mode of home/share/Own/file
    PlaceFault fault;
    const char* at;  // the entry at fault, below the test's folder
  } rows[] = {
      {"own places", 0700, 0700, 0600, PlaceFault::None, ""},
      {"an own parent at 0775 (umask 002)", 0775, 0700, 0600, PlaceFault::None, ""},
      {"a sticky parent everyone may write", 01777, 0700, 0600, PlaceFault::None, ""},
      {"a parent everyone may write", 0777, 0700, 0600, PlaceFault::OthersMayWrite, "home/share"},
      // The test's group is the user's own (a private group, or root's).
      {"an own folder its private group may write", 0700, 0770, 0600, PlaceFault::None, ""},
      {"an own sticky folder everyone may write", 0700, 01777, 0600, PlaceFault::OthersMayWrite,
       "home/share/Own"},
      {"an own file everyone may write", 0700, 0700, 0666, PlaceFault::OthersMayWrite,
       "home/share/Own/file"},
      {"an own file only others may read", 0700, 0700, 0644, PlaceFault::None, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Folder(dir.Path("home"), 0700);
    Folder(dir.Path("home/share"), row.shared);
    Folder(dir.Path("home/share/Own"), row.own);
    WriteText(dir.Path("home/share/Own/file"), "x");
    ASSERT_EQ(::chmod(dir.Path("home/share/Own/file").c_str(), row.file), 0);
    PlaceFinding finding;
    EXPECT_EQ(JudgePlace(dir.Path("home/share/Own/file"), dir.Path("home/share").size(), finding), 0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
    EXPECT_EQ(finding.user, ::geteuid());
    if (row.fault != PlaceFault::None) {
      EXPECT_EQ(finding.owner, ::geteuid());
    }
    // What is not there yet is not judged: the program makes it. The file
    // is not on that way.
    EXPECT_EQ(JudgePlace(dir.Path("home/share/Own/new/deeper"), dir.Path("home/share").size(),
                         finding),
              0);
    const bool onTheWay = std::string(row.at).find("file") == std::string::npos;
    EXPECT_EQ(finding.fault, onTheWay ? row.fault : PlaceFault::None);
  }
}

TEST(PlaceOwnership, FollowsLinksToWhereTheyLead) {
  TempDirectory dir;
  Folder(dir.Path("real"), 0700);
  Folder(dir.Path("real/Own"), 0777);
  ASSERT_EQ(::symlink(dir.Path("real").c_str(), dir.Path("link").c_str()), 0);
  PlaceFinding finding;
  EXPECT_EQ(JudgePlace(dir.Path("link/Own"), dir.Path("link").size(), finding), 0);
  EXPECT_EQ(finding.fault, PlaceFault::OthersMayWrite);
  EXPECT_EQ(finding.path, dir.Path("real/Own"));
}

TEST(PlaceOwnership, AnotherUsersPlacesAreRefusedAlsoForRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  TempDirectory dir;
  Folder(dir.Path("home"), 0755);
  Folder(dir.Path("home/share"), 0755);
  Folder(dir.Path("home/share/Own"), 0700);
  const std::size_t above = dir.Path("home/share").size();
  PlaceFinding finding;
  // Root's own places, and root's folders above the user's.
  EXPECT_EQ(JudgePlace(dir.Path("home/share/Own"), above, finding), 0);
  EXPECT_EQ(finding.fault, PlaceFault::None);
  // HOME=/ for root: only the root folder is there.
  EXPECT_EQ(JudgePlace("/.oxl-missing/share/Own", std::string("/.oxl-missing/share").size(),
                       finding),
            0);
  EXPECT_EQ(finding.fault, PlaceFault::None);
  for (const char* name : {"home/share", "home/share/Own"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::chown(dir.Path(name).c_str(), 2000, 2000), 0);
    EXPECT_EQ(JudgePlace(dir.Path("home/share/Own"), above, finding), 0);
    EXPECT_EQ(finding.fault, PlaceFault::Owner);
    EXPECT_EQ(finding.path, dir.Path(name));
    EXPECT_EQ(finding.user, 0u);
    EXPECT_EQ(finding.owner, 2000u);
    EXPECT_EQ(finding.above, std::string(name) == "home/share");
    ASSERT_EQ(::chown(dir.Path(name).c_str(), 0, 0), 0);
  }
}

TEST(PlaceOwnership, LinksOnTheWayAreFollowedAndTheirTargetsJudged) {
  // "share" is the last folder above the program's own; Own is a link, and
  // what it leads to stands for the program's own folder.
  TempDirectory dir;
  struct Row {
    const char* name;
    const char* target;  // of home/share/Own
    mode_t parent;       // the mode of the target's folder, elsewhere
    mode_t own;          // the mode of the target
    PlaceFault fault;
    const char* at;
  } rows[] = {
      {"an own folder in a sticky folder everyone may write", "/elsewhere/own", 01777, 0700,
       PlaceFault::None, ""},
      {"the same, relative", "../../elsewhere/own", 01777, 0700, PlaceFault::None, ""},
      {"an own folder everyone may write", "/elsewhere/own", 0755, 0777,
       PlaceFault::OthersMayWrite, "elsewhere/own"},
      {"a folder above it everyone may write", "/elsewhere/own", 0777, 0700,
       PlaceFault::OthersMayWrite, "elsewhere"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir.Path("home"));
    std::filesystem::remove_all(dir.Path("elsewhere"));
    Folder(dir.Path("home/share"), 0700);
    Folder(dir.Path("elsewhere"), row.parent);
    Folder(dir.Path("elsewhere/own"), row.own);
    const std::string target = row.target[0] == '/' ? dir.Path(row.target + 1) : row.target;
    ASSERT_EQ(::symlink(target.c_str(), dir.Path("home/share/Own").c_str()), 0);
    PlaceFinding finding;
    EXPECT_EQ(JudgePlace(dir.Path("home/share/Own/file"), dir.Path("home/share").size(), finding),
              0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
    EXPECT_EQ(finding.link, row.fault == PlaceFault::None ? "" : dir.Path("home/share/Own"));
  }
  // Links that lead round for ever.
  ASSERT_EQ(::symlink("loop", dir.Path("loop").c_str()), 0);
  PlaceFinding finding;
  EXPECT_EQ(JudgePlace(dir.Path("loop/Own"), dir.Path("loop").size(), finding), ELOOP);
}

TEST(PlaceOwnership, ASecretPlaceGivesOthersNoRight) {
  TempDirectory dir;
  Folder(dir.Path("home"), 0755);
  struct Row {
    mode_t folder, file;
    PlaceSecrecy secrecy;
    PlaceFault fault;
    const char* at;
    unsigned mode;
  } rows[] = {
      {0700, 0600, PlaceSecrecy::Secret, PlaceFault::None, "", 0},
      {0700, 0644, PlaceSecrecy::Secret, PlaceFault::OthersMayRead, "home/Own/key", 0644},
      {0710, 0600, PlaceSecrecy::Secret, PlaceFault::OthersMayRead, "home/Own", 0710},
      // Write for the group is named as what it is, whoever its members.
      {0720, 0600, PlaceSecrecy::Secret, PlaceFault::GroupMayWrite, "home/Own", 0720},
      {0700, 0620, PlaceSecrecy::Secret, PlaceFault::GroupMayWrite, "home/Own/key", 0620},
      {0755, 0644, PlaceSecrecy::Shared, PlaceFault::None, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << std::oct << row.folder << " " << row.file);
    Folder(dir.Path("home/Own"), row.folder);
    WriteText(dir.Path("home/Own/key"), "k");
    ASSERT_EQ(::chmod(dir.Path("home/Own/key").c_str(), row.file), 0);
    PlaceFinding finding;
    EXPECT_EQ(JudgePlace(dir.Path("home/Own/key"), dir.Path("home").size(), finding, row.secrecy),
              0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
    EXPECT_EQ(finding.mode, row.mode);
  }
}

TEST(PlaceOwnership, LinksAndGroupsOthersShareAreRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give links and folders to others";
  const gid_t shared = SharedGroup();
  if (shared == static_cast<gid_t>(-1)) GTEST_SKIP() << "the user database has no other user";
  EXPECT_FALSE(GroupIsTheUsersAlone(shared, 0));
  EXPECT_TRUE(GroupIsTheUsersAlone(0, 0));
  // A group the system states nothing of is no one's alone: its members
  // may be in a source that does not enumerate.
  EXPECT_FALSE(GroupIsTheUsersAlone(3999999, 0));
  // Root's private group is harmless for any user: only root is in it.
  EXPECT_TRUE(GroupIsTheUsersAlone(0, 2000));

  TempDirectory dir;
  Folder(dir.Path("sticky"), 01777);
  Folder(dir.Path("home"), 0700);
  Folder(dir.Path("home/share"), 0775);
  ASSERT_EQ(::symlink(dir.Path("home").c_str(), dir.Path("sticky/link").c_str()), 0);
  const std::string place = dir.Path("sticky/link/share/Own");
  const std::size_t above = dir.Path("sticky/link/share").size();
  struct Row {
    const char* name;
    uid_t linkOwner;
    gid_t group;  // of home/share, 0775
    PlaceFault fault;
    const char* at;
  } rows[] = {
      {"root's link, a private group", 0, 0, PlaceFault::None, ""},
      {"another user's link in a sticky folder", 2000, 0, PlaceFault::Owner, "sticky/link"},
      {"a group others share", 0, shared, PlaceFault::GroupMayWrite, "home/share"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(::lchown(dir.Path("sticky/link").c_str(), row.linkOwner, 0), 0);
    ASSERT_EQ(::chown(dir.Path("home/share").c_str(), 0, row.group), 0);
    ASSERT_EQ(::chmod(dir.Path("home/share").c_str(), 0775), 0);
    PlaceFinding finding;
    EXPECT_EQ(JudgePlace(place, above, finding), 0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
    if (row.fault == PlaceFault::Owner) {
      EXPECT_EQ(finding.owner, 2000u);
      EXPECT_TRUE(finding.above);
    }
  }
}

TEST(PlaceOwnership, WriteAnAclGrantsCountsAsTheModes) {
  // "share" stands for a folder above the program's own, "Own" for its
  // own folder, "Own/file" for its file; each row gives one of them an ACL.
  TempDirectory dir;
  const unsigned user = ::geteuid();
  const unsigned other = 2000;
  const unsigned team = 3999999;  // a group the system states nothing of
  struct Row {
    const char* name;
    const char* at;  // the entry given the ACL
    mode_t mode;     // its mode before
    unsigned owner, group, others;
    std::vector<AclEntry> named;
    unsigned mask;
    PlaceSecrecy secrecy;
    PlaceFault fault;  // found at `at`
    unsigned grantee;  // UserMayWrite: the user; GroupMayWrite: the group
  } rows[] = {
      {"another user may write a folder above", "home/share", 0755, 7, 5, 5,
       {{AclEntry::NamedUser, 7, other}}, 7, PlaceSecrecy::Shared, PlaceFault::UserMayWrite, other},
      {"another user may only read a folder above", "home/share", 0755, 7, 5, 5,
       {{AclEntry::NamedUser, 5, other}}, 5, PlaceSecrecy::Shared, PlaceFault::None, 0},
      {"a named group may write a folder above", "home/share", 0755, 7, 5, 5,
       {{AclEntry::NamedGroup, 7, team}}, 7, PlaceSecrecy::Shared, PlaceFault::GroupMayWrite, team},
      // Mode 0775 by the mask, but only the user may write it.
      {"only the user may write a folder above", "home/share", 0755, 7, 5, 5,
       {{AclEntry::NamedUser, 7, user}}, 7, PlaceSecrecy::Shared, PlaceFault::None, 0},
      {"the mask takes another user's write", "home/share/Own", 0700, 7, 0, 0,
       {{AclEntry::NamedUser, 7, other}}, 5, PlaceSecrecy::Shared, PlaceFault::None, 0},
      {"another user may write the program's folder", "home/share/Own", 0700, 7, 0, 0,
       {{AclEntry::NamedUser, 7, other}}, 7, PlaceSecrecy::Shared, PlaceFault::UserMayWrite, other},
      {"another user may write the program's file", "home/share/Own/file", 0600, 6, 0, 0,
       {{AclEntry::NamedUser, 6, other}}, 6, PlaceSecrecy::Shared, PlaceFault::UserMayWrite, other},
      {"the owning group may write through the mask", "home/share/Own/file", 0600, 6, 6, 0,
       {{AclEntry::NamedUser, 4, other}}, 6, PlaceSecrecy::Shared, PlaceFault::None, 0},
      {"a secret file another user may read", "home/share/Own/file", 0600, 6, 0, 0,
       {{AclEntry::NamedUser, 4, other}}, 4, PlaceSecrecy::Secret, PlaceFault::OthersMayRead, 0},
      {"a secret file only the user is named in", "home/share/Own/file", 0600, 6, 0, 0,
       {{AclEntry::NamedUser, 6, user}}, 6, PlaceSecrecy::Secret, PlaceFault::None, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir.Path("home"));
    Folder(dir.Path("home/share/Own"), 0700);
    ASSERT_EQ(::chmod(dir.Path("home/share").c_str(), 0755), 0);
    WriteText(dir.Path("home/share/Own/file"), "x");
    ASSERT_EQ(::chmod(dir.Path("home/share/Own/file").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(dir.Path(row.at).c_str(), row.mode), 0);
    const int error =
        SetAccessAcl(dir.Path(row.at), row.owner, row.group, row.others, row.named, row.mask);
    if (error == ENOTSUP) GTEST_SKIP() << "the test's file system keeps no ACL";
    ASSERT_EQ(error, 0) << std::strerror(error);
    PlaceFinding finding;
    EXPECT_EQ(JudgePlace(dir.Path("home/share/Own/file"), dir.Path("home/share").size(), finding,
                         row.secrecy),
              0);
    EXPECT_EQ(finding.fault, row.fault);
    EXPECT_EQ(finding.path, row.fault == PlaceFault::None ? "" : dir.Path(row.at));
    if (row.fault == PlaceFault::UserMayWrite) {
      EXPECT_EQ(finding.grantee, row.grantee);
    }
    if (row.fault == PlaceFault::GroupMayWrite) {
      EXPECT_EQ(finding.group, row.grantee);
      EXPECT_TRUE(finding.throughAcl);
    }
  }
}

