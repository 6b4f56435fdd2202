#include "win32/sibling_temporary.h"

#include <filesystem>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"

using namespace win32;

TEST(SiblingTemporary, OnlyUnlockedTemporariesOfTheTargetAreRemoved) {
  TempDirectory dir;
  const std::string target = dir.Path("state");
  // A live writer holds its temporary file locked.
  std::string live;
  int error = 0;
  const int liveFd = CreateSiblingTemporary(target, 0600, live, error);
  ASSERT_GE(liveFd, 0) << error;
  const std::string liveName = live.substr(live.rfind('/') + 1);
  EXPECT_TRUE(IsSiblingTemporaryName(target, liveName)) << liveName;

  struct Row {
    const char* name;
    bool removed;
  } rows[] = {
      // What killed writers of the target left.
      {".state.oxl-temp-a1b2c3d4", true},
      {".state.oxl-temp-zzzzzzzz", true},
      {".state.oxl-temp-00000000", true},
      // The user's files, and other targets' temporaries.
      {".state.backup", false},
      {".state.a1B2c3", false},
      {".state.a1b2c3d4", false},
      {".state.oxl-temp-a1b2c3d", false},
      {".state.oxl-temp-a1b2c3d4e", false},
      {".state.oxl-temp-A1B2C3D4", false},
      {".state.oxl-temp-a1b2-3d4", false},
      {".state.oxl-temp-", false},
      {".state.oxl-temp-a1b2c3d4.bak", false},
      {".other.oxl-temp-a1b2c3d4", false},
      {".states.oxl-temp-a1b2c3d4", false},
      {"state.oxl-temp-a1b2c3d4", false},
      {".state.oxl-tmp-a1b2c3d4", false},
  };
  for (const Row& row : rows) WriteText(dir.Path(row.name), "left");
  // Names of the form that are no regular files stay too.
  ASSERT_EQ(::mkdir(dir.Path(".state.oxl-temp-dddddddd").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(dir.Path(".state.backup").c_str(),
                      dir.Path(".state.oxl-temp-llllllll").c_str()),
            0);

  RemoveStaleSiblingTemporaries(target);
  for (const Row& row : rows) EXPECT_EQ(Exists(dir.Path(row.name)), !row.removed) << row.name;
  EXPECT_TRUE(Exists(dir.Path(".state.oxl-temp-dddddddd")));
  EXPECT_TRUE(Exists(dir.Path(".state.oxl-temp-llllllll")));
  EXPECT_TRUE(Exists(live));

  // Once its writer is gone, its file is stale as well.
  ::close(liveFd);
  RemoveStaleSiblingTemporaries(target);
  EXPECT_FALSE(Exists(live));
}

TEST(SiblingTemporary, OnlyALoneFileOfTheUserIsRemoved) {
  // Files of the temporary form that no writer of the program left: a second
  // name of a user's file, and a file of another user. Neither is taken, and
  // the user's file keeps its content; a lone file of the user beside them is.
  TempDirectory dir;
  const std::string target = dir.Path("state");
  WriteText(dir.Path("notes.txt"), "the user's notes");
  ASSERT_EQ(::link(dir.Path("notes.txt").c_str(), dir.Path(".state.oxl-temp-hardlink").c_str()),
            0);
  WriteText(dir.Path(".state.oxl-temp-leftover"), "left");
  struct Row {
    const char* name;
    bool removed;
  } rows[] = {
      {".state.oxl-temp-hardlink", false},
      {".state.oxl-temp-leftover", true},
  };
  const bool otherUser = ::geteuid() == 0;  // only root can give a file away
  if (otherUser) {
    WriteText(dir.Path(".state.oxl-temp-nobodys1"), "theirs");
    ASSERT_EQ(::chown(dir.Path(".state.oxl-temp-nobodys1").c_str(), 65534, 65534), 0);
  }

  RemoveStaleSiblingTemporaries(target);
  for (const Row& row : rows) EXPECT_EQ(Exists(dir.Path(row.name)), !row.removed) << row.name;
  EXPECT_EQ(ReadText(dir.Path("notes.txt")), "the user's notes");
  if (otherUser) {
    EXPECT_TRUE(Exists(dir.Path(".state.oxl-temp-nobodys1")));
  } else {
    std::cerr << "not root: a file of another user was not tried\n";
  }
}

TEST(SiblingTemporary, AWriteOnlyTemporaryIsStillFound) {
  // A replacement keeps the old file's mode, which may deny reading.
  TempDirectory dir;
  const std::string target = dir.Path("out");
  std::string path;
  int error = 0;
  const int fd = CreateSiblingTemporary(target, 0600, path, error);
  ASSERT_GE(fd, 0) << error;
  ASSERT_EQ(::fchmod(fd, 0200), 0);
  ::close(fd);
  RemoveStaleSiblingTemporaries(target);
  EXPECT_FALSE(Exists(path));
}

TEST(SiblingTemporary, MadeBesideTheTargetUnderTheUmask) {
  TempDirectory dir;
  const mode_t umask = ::umask(022);
  struct Row {
    std::string target;
    std::string stem;  // what the hidden name starts with
  } rows[] = {
      {dir.Path("cli.config"), ".cli.config.oxl-temp-"},
      // Longer names share one stem, which no sweep takes.
      {dir.Path(std::string(201, 'n')), ".replace.oxl-temp-"},
  };
  for (const Row& row : rows) {
    std::string path;
    int error = 0;
    const int fd = CreateSiblingTemporary(row.target, 0666, path, error);
    ASSERT_GE(fd, 0) << row.target << ": " << error;
    ::close(fd);
    EXPECT_EQ(path.rfind(dir.Path(row.stem), 0), 0u) << path;
    EXPECT_EQ(path.size(), dir.Path(row.stem).size() + 8) << path;
    EXPECT_EQ(ModeOf(path), 0644u) << path;
    RemoveStaleSiblingTemporaries(row.target);
    EXPECT_EQ(Exists(path), row.stem == ".replace.oxl-temp-") << path;
    ::unlink(path.c_str());
  }
  ::umask(umask);

  std::string path;
  int error = 0;
  EXPECT_LT(CreateSiblingTemporary(dir.Path("missing/state"), 0600, path, error), 0);
  EXPECT_EQ(error, ENOENT);
}
