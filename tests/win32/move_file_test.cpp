#include "win32/move_file.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/private_mounts.h"
#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"

using namespace win32;

namespace {

constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED;

// What a folder holds, sorted: "name=contents" for a file, "name->text" for a
// symbolic link, "name|" for a FIFO, "name/" for a folder; a file with more
// than one name is marked "(N names)".
std::vector<std::string> Describe(const std::string& folder) {
  std::vector<std::string> entries;
  for (const std::string& name : EntryNames(folder)) {
    const std::string path = folder + "/" + name;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      entries.push_back(name + "->" + std::filesystem::read_symlink(path).string());
    } else if (S_ISFIFO(info.st_mode)) {
      entries.push_back(name + "|");
    } else if (S_ISDIR(info.st_mode)) {
      entries.push_back(name + "/");
    } else {
      std::string entry = name + "=" + ReadText(path);
      if (info.st_nlink > 1) entry += " (" + std::to_string(info.st_nlink) + " names)";
      entries.push_back(entry);
    }
  }
  return entries;
}

using Entries = std::vector<std::string>;

void Link(const std::string& text, const std::string& path) {
  ASSERT_EQ(::symlink(text.c_str(), path.c_str()), 0) << path;
}

void HardLink(const std::string& existing, const std::string& path) {
  ASSERT_EQ(::link(existing.c_str(), path.c_str()), 0) << path;
}

bool Move(const std::string& from, const std::string& to, DWORD flags) {
  return MoveFileExW(TempDirectory::Widen(from).c_str(), TempDirectory::Widen(to).c_str(),
                     flags) != FALSE;
}

class MoveFileTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearFaults(); }

  // Runs body(other) with the folder `here` on one file system and `other` on
  // another one (private_mounts.h); skips when there is none.
  void OnTwoFileSystems(const std::function<void(const std::string& other)>& body) {
    const std::string spare = dir.Path("spare");
    ASSERT_EQ(::mkdir(spare.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(here.c_str(), 0755), 0);
    const MountedRun run = RunOnTwoFileSystems(here, spare, body);
    if (run == MountedRun::CannotMount) {
      GTEST_SKIP() << "no second file system: /dev/shm and /tmp are this one, and mounting a "
                      "tmpfs needs root";
    }
    EXPECT_EQ(run, MountedRun::Passed) << "the child's failures are printed above";
  }

  TempDirectory dir;
  const std::string here = dir.Path("here");
};

}  // namespace

// A target that is the source's own file, reached by another path or under
// another name: nothing is lost, and nothing kept that the move removes.
TEST_F(MoveFileTest, OntoTheSourcesOwnFile) {
  struct Row {
    const char* what;
    std::function<void(const std::string& folder)> setUp;
    const char* from;
    const char* to;
    DWORD flags;
    bool moved;
    DWORD code;
    Entries after;
  } rows[] = {
      {"a link onto the file it names",
       [](const std::string& f) { Link("a", f + "/l"); }, "l", "a", kReplace, false,
       ERROR_ACCESS_DENIED, {"a=data", "l->a"}},
      {"a link onto the file it names through another link",
       [](const std::string& f) {
         Link("a", f + "/l1");
         Link("l1", f + "/l2");
       },
       "l2", "a", kReplace, false, ERROR_ACCESS_DENIED, {"a=data", "l1->a", "l2->l1"}},
      {"another name of the file", [](const std::string& f) { HardLink(f + "/a", f + "/h"); },
       "a", "h", kReplace, true, 0, {"h=data"}},
      {"another name of the file, not replacing",
       [](const std::string& f) { HardLink(f + "/a", f + "/h"); }, "a", "h", 0, false,
       ERROR_ALREADY_EXISTS, {"a=data (2 names)", "h=data (2 names)"}},
      {"the same entry by another path", [](const std::string&) {}, "a", "./a", kReplace, true, 0,
       {"a=data"}},
      // Moves that only look like these replace as any move does.
      {"a link onto another link to the same file",
       [](const std::string& f) {
         Link("a", f + "/l1");
         Link("a", f + "/l2");
       },
       "l2", "l1", kReplace, true, 0, {"a=data", "l1->a"}},
      {"a file onto a link to it", [](const std::string& f) { Link("a", f + "/l"); }, "a", "l",
       kReplace, true, 0, {"l=data"}},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = dir.Path(std::to_string(index++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteText(folder + "/a", "data");
    row.setUp(folder);
    SetLastError(0);
    EXPECT_EQ(Move(folder + "/" + row.from, folder + "/" + row.to, row.flags), row.moved);
    EXPECT_EQ(GetLastError(), row.code);
    EXPECT_EQ(Describe(folder), row.after);
  }
}

// One file system seen at two places: the rename between them fails as
// between two file systems, but the file is the same one. A file mounted
// alone at a second place still has one name: a move between the two places
// removes none, as the data would go with the mount.
TEST_F(MoveFileTest, OntoTheSourcesOwnFileThroughABindMount) {
  const std::string seen = dir.Path("seen");
  const std::string again = dir.Path("again");
  const std::string alone = dir.Path("alone");
  const std::string mounted = dir.Path("mounted");  // alone/m mounted here
  ASSERT_EQ(::mkdir(seen.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(again.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(alone.c_str(), 0755), 0);
  WriteText(alone + "/m", "data");
  WriteText(mounted, "under");
  const MountedRun run = RunWithMounts({{seen, again}, {alone + "/m", mounted}}, [&] {
    struct Row {
      const char* what;
      const char* from;
      const char* to;
      Entries after;
    } rows[] = {
        {"the same entry", "f", "f", {"f=data", "g=other (2 names)", "h=other (2 names)"}},
        {"another name of the file", "g", "h", {"f=data", "h=other"}},
    };
    WriteText(seen + "/f", "data");
    WriteText(seen + "/g", "other");
    HardLink(seen + "/g", seen + "/h");
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      SetLastError(0);
      EXPECT_TRUE(Move(seen + "/" + row.from, again + "/" + row.to, kReplace));
      EXPECT_EQ(GetLastError(), 0u);
      EXPECT_EQ(Describe(seen), row.after);
    }

    struct MountRow {
      const char* what;
      std::string from;
      std::string to;
      DWORD flags;
      DWORD code;
    } mountRows[] = {
        {"onto the file's mount", alone + "/m", mounted, kReplace, ERROR_ACCESS_DENIED},
        {"from the file's mount onto the file", mounted, alone + "/m", kReplace,
         ERROR_ACCESS_DENIED},
        {"onto the file's mount, not replacing", alone + "/m", mounted, MOVEFILE_COPY_ALLOWED,
         ERROR_ALREADY_EXISTS},
    };
    for (const MountRow& row : mountRows) {
      SCOPED_TRACE(row.what);
      SetLastError(0);
      EXPECT_FALSE(Move(row.from, row.to, row.flags));
      EXPECT_EQ(GetLastError(), row.code);
      EXPECT_EQ(Describe(alone), (Entries{"m=data"}));
      EXPECT_EQ(ReadText(mounted), "data");
    }
  });
  if (run == MountedRun::CannotMount) {
    GTEST_SKIP() << "needs root: a bind mount in a mount namespace of the test's own";
  }
  EXPECT_EQ(run, MountedRun::Passed) << "the child's failures are printed above";
  // The mounts are gone with the child: the file kept its name.
  EXPECT_EQ(Describe(alone), (Entries{"m=data"}));
  EXPECT_EQ(ReadText(mounted), "under");
}

// A file renamed over the source's name after the move's look at it, just
// before the name is removed, is not the file moved: it stays, on both roads
// that remove a source's name.
TEST_F(MoveFileTest, KeepsAFileRenamedOverTheSourceBeforeItsNameIsRemoved) {
  const auto renameOver = [](const std::string& source) {
    InjectFaultAction(FaultPoint::SourceRemoval, [source] {
      WriteText(source + ".new", "newcomer");
      ::rename((source + ".new").c_str(), source.c_str());
    });
  };
  {
    SCOPED_TRACE("onto another name of the source's file");
    const std::string links = dir.Path("links");
    ASSERT_EQ(::mkdir(links.c_str(), 0755), 0);
    WriteText(links + "/a", "data");
    HardLink(links + "/a", links + "/h");
    renameOver(links + "/a");
    EXPECT_TRUE(Move(links + "/a", links + "/h", kReplace));
    EXPECT_EQ(Describe(links), (Entries{"a=newcomer", "h=data"}));
  }
  OnTwoFileSystems([&](const std::string& other) {
    SCOPED_TRACE("to another file system");
    const std::string source = other + "/s";
    WriteText(source, "data");
    renameOver(source);
    EXPECT_TRUE(Move(source, here + "/t", kReplace));
    EXPECT_EQ(Describe(here), (Entries{"t=data"}));
    EXPECT_EQ(Describe(other), (Entries{"s=newcomer"}));
  });
}

// A move to another file system moves what it was given, at once, and
// leaves no temporary file.
TEST_F(MoveFileTest, ToAnotherFileSystem) {
  OnTwoFileSystems([&](const std::string& other) {
    const std::string named = other + "/named";
    WriteText(named, "named");
    ASSERT_EQ(::chmod(named.c_str(), 0444), 0);
    struct Row {
      const char* what;
      std::function<void(const std::string& source)> make;
      DWORD flags;
      bool targetExists;
      bool moved;
      DWORD code;
      std::string target;  // the target's entry afterwards
    } rows[] = {
        {"a file", [](const std::string& s) { WriteText(s, "data"); }, kReplace, false, true, 0,
         "t=data"},
        {"a file replacing a file", [](const std::string& s) { WriteText(s, "data"); }, kReplace,
         true, true, 0, "t=data"},
        {"a file, not replacing", [](const std::string& s) { WriteText(s, "data"); },
         MOVEFILE_COPY_ALLOWED, true, false, ERROR_ALREADY_EXISTS, "t=old"},
        {"a link to a file", [&](const std::string& s) { Link(named, s); }, kReplace, false, true,
         0, "t->" + named},
        {"a link replacing a file", [&](const std::string& s) { Link(named, s); }, kReplace, true,
         true, 0, "t->" + named},
        {"a dangling link", [](const std::string& s) { Link("nowhere/x", s); }, kReplace, false,
         true, 0, "t->nowhere/x"},
        {"a FIFO", [](const std::string& s) { ASSERT_EQ(::mkfifo(s.c_str(), 0644), 0); },
         kReplace, false, false, ERROR_NOT_SAME_DEVICE, ""},
        {"a FIFO onto a file", [](const std::string& s) { ASSERT_EQ(::mkfifo(s.c_str(), 0644), 0); },
         kReplace, true, false, ERROR_NOT_SAME_DEVICE, "t=old"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      const std::string source = other + "/s";
      row.make(source);
      const Entries sourceBefore = Describe(other);
      if (row.targetExists) WriteText(here + "/t", "old");
      SetLastError(0);
      EXPECT_EQ(Move(source, here + "/t", row.flags), row.moved);
      EXPECT_EQ(GetLastError(), row.code);
      EXPECT_EQ(Describe(here), row.target.empty() ? Entries{} : Entries{row.target});
      if (row.moved) {
        EXPECT_EQ(Describe(other), (Entries{"named=named"}));
      } else {
        EXPECT_EQ(Describe(other), sourceBefore);
      }
      EXPECT_EQ(ModeOf(named), 0444u);
      ::unlink(source.c_str());
      ::unlink((here + "/t").c_str());
    }
  });
}

// A FIFO that takes the file's place between the move's look at the source
// and its copy is refused at once, never waited on for a writer.
TEST_F(MoveFileTest, ToAnotherFileSystemNeverWaitsOnAFifoThatTookTheFilesPlace) {
  OnTwoFileSystems([&](const std::string& other) {
    const std::string source = other + "/s";
    WriteText(source, "data");
    InjectFaultAction(FaultPoint::Rename, [&] {
      ::unlink(source.c_str());
      ::mkfifo(source.c_str(), 0644);
    });
    SetLastError(0);
    EXPECT_FALSE(Move(source, here + "/t", kReplace));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(Describe(other), (Entries{"s|"}));
    EXPECT_EQ(Describe(here), Entries{});
  });
}

// A file put in the source's place while the copy is made is not the one
// moved: it stays.
TEST_F(MoveFileTest, ToAnotherFileSystemKeepsAFileThatTookTheSourcesPlace) {
  OnTwoFileSystems([&](const std::string& other) {
    const std::string source = other + "/s";
    WriteText(source, "data");
    // The first rename finds the other file system; the second puts the copy
    // in place.
    InjectFaultAction(FaultPoint::Rename, [&] {
      InjectFaultAction(FaultPoint::Rename, [&] {
        ::unlink(source.c_str());
        WriteText(source, "newcomer");
      });
    });
    EXPECT_TRUE(Move(source, here + "/t", kReplace));
    EXPECT_EQ(Describe(here), (Entries{"t=data"}));
    EXPECT_EQ(Describe(other), (Entries{"s=newcomer"}));
  });
}

// Owner and group go with the file where the mover may give them, the
// set-id bits with them.
TEST_F(MoveFileTest, ToAnotherFileSystemKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root gives a file to another user";
  constexpr uid_t kNobody = 65534;
  OnTwoFileSystems([&](const std::string& other) {
    for (const unsigned mode : {0640u, 04755u, 02750u}) {
      SCOPED_TRACE(mode);
      const std::string source = other + "/s";
      WriteText(source, "data");
      ASSERT_EQ(::chown(source.c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chmod(source.c_str(), mode), 0);
      EXPECT_TRUE(Move(source, here + "/t", kReplace));
      struct stat moved;
      ASSERT_EQ(::lstat((here + "/t").c_str(), &moved), 0);
      EXPECT_EQ(moved.st_uid, kNobody);
      EXPECT_EQ(moved.st_gid, kNobody);
      EXPECT_EQ(moved.st_mode & 07777, mode);
    }
    Link("nowhere", other + "/l");
    ASSERT_EQ(::lchown((other + "/l").c_str(), kNobody, kNobody), 0);
    EXPECT_TRUE(Move(other + "/l", here + "/l", kReplace));
    struct stat link;
    ASSERT_EQ(::lstat((here + "/l").c_str(), &link), 0);
    EXPECT_EQ(link.st_uid, kNobody);
  });
}

// A move killed between its copy and the rename leaves its copy under a
// temporary name that the next move to the target removes.
TEST_F(MoveFileTest, ToAnotherFileSystemKilledLeavesNothingForLong) {
  OnTwoFileSystems([&](const std::string& other) {
    const std::string source = other + "/s";
    WriteText(source, "data");
    std::fflush(stdout);
    const pid_t mover = ::fork();
    ASSERT_GE(mover, 0);
    if (mover == 0) {
      // The first rename is the one that finds the other file system; the
      // process dies at the second, which would put the copy in place.
      InjectFaultAction(FaultPoint::Rename, [] {
        InjectFaultAction(FaultPoint::Rename, [] { std::raise(SIGKILL); });
      });
      Move(source, here + "/t", kReplace);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(mover, &status, 0), mover);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the move was not killed";
    ASSERT_EQ(EntryNames(here).size(), 1u) << "the killed move left no copy";
    EXPECT_EQ(Describe(other), (Entries{"s=data"}));

    EXPECT_TRUE(Move(source, here + "/t", kReplace));
    EXPECT_EQ(Describe(here), (Entries{"t=data"}));
  });
}
