#include "win32/place_ownership.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "temp_directory.h"

using namespace win32;

namespace {

// A folder of the test with its mode set exactly.
void Folder(const std::string& path, mode_t mode) {
  std::filesystem::create_directories(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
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
      {"an own folder its group may write", 0700, 0770, 0600, PlaceFault::GroupMayWrite,
       "home/share/Own"},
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
