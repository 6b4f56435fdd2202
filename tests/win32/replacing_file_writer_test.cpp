#include "win32/replacing_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"
#include "tests/win32/temp_directory.h"

using namespace win32;

namespace {

class ReplacingFileWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearFaults(); }

  // Opens, writes and commits; FALSE at the first step that fails.
  BOOL WriteWhole(const std::string& name, const std::string& text) {
    ReplacingFileWriter writer;
    return writer.Open(dir.Wide(name).c_str()) && writer.Write(text.data(), text.size()) &&
           writer.Commit();
  }
  // The entries of the test's folder, or of a folder in it.
  long EntryCount(const std::string& folder = "") const {
    return std::distance(std::filesystem::directory_iterator(dir.Path(folder)),
                         std::filesystem::directory_iterator());
  }
  TempDirectory dir;
};

TEST_F(ReplacingFileWriterTest, ReplacesKeepingTheModeOrCreatesUnderTheUmask) {
  WriteText(dir.Path("out"), "old contents, longer than the new");
  ASSERT_EQ(::chmod(dir.Path("out").c_str(), 0640), 0);
  EXPECT_TRUE(WriteWhole("out", "new"));
  EXPECT_EQ(ReadText(dir.Path("out")), "new");
  EXPECT_EQ(ModeOf(dir.Path("out")), 0640u);

  const mode_t old = ::umask(027);
  EXPECT_TRUE(WriteWhole("fresh", "x"));
  ::umask(old);
  EXPECT_EQ(ModeOf(dir.Path("fresh")), 0640u);
  EXPECT_EQ(EntryCount(), 2);
}

TEST_F(ReplacingFileWriterTest, FollowsSymbolicLinksEvenDanglingOnes) {
  WriteText(dir.Path("target"), "old");
  ASSERT_EQ(::symlink("target", dir.Path("link").c_str()), 0);
  EXPECT_TRUE(WriteWhole("link", "through the link"));
  EXPECT_EQ(ReadText(dir.Path("target")), "through the link");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link")));

  ASSERT_EQ(::symlink(dir.Path("later").c_str(), dir.Path("dangling").c_str()), 0);
  {
    ReplacingFileWriter abandoned;  // nothing is made before the commit
    ASSERT_TRUE(abandoned.OpenAtSystemPath(dir.Path("dangling")));
  }
  EXPECT_EQ(EntryCount(), 3);
  EXPECT_TRUE(WriteWhole("dangling", "made"));
  EXPECT_EQ(ReadText(dir.Path("later")), "made");

  // Relative links through a folder's link, resolved where each one lies.
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("sub", dir.Path("alias").c_str()), 0);
  ASSERT_EQ(::symlink("../target", dir.Path("sub/up").c_str()), 0);
  EXPECT_TRUE(WriteWhole("alias/up", "twice linked"));
  EXPECT_EQ(ReadText(dir.Path("target")), "twice linked");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("sub/up")));

  ASSERT_EQ(::symlink("loop", dir.Path("loop").c_str()), 0);
  EXPECT_FALSE(WriteWhole("loop", "x"));
}

// Through a dangling link nothing is made at the chain's end until Commit:
// a file another process puts there meanwhile survives an abandoned write,
// and Commit replaces it.
TEST_F(ReplacingFileWriterTest, ADanglingLinksEndIsMadeOnlyByCommit) {
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("end", dir.Path("link").c_str()), 0);
  // Relative links, each read where it lies.
  ASSERT_EQ(::symlink("sub/hop", dir.Path("first").c_str()), 0);
  ASSERT_EQ(::symlink("../chained", dir.Path("sub/hop").c_str()), 0);
  const struct {
    const char* link;
    const char* end;
  } rows[] = {{"link", "end"}, {"first", "chained"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.link);
    {
      ReplacingFileWriter writer;
      ASSERT_TRUE(writer.OpenAtSystemPath(dir.Path(row.link)));
      EXPECT_FALSE(Exists(dir.Path(row.end)));
      ASSERT_TRUE(writer.Write("ours", 4));
      WriteText(dir.Path(row.end), "another process's");
    }  // abandoned
    EXPECT_EQ(ReadText(dir.Path(row.end)), "another process's");

    ASSERT_EQ(::unlink(dir.Path(row.end).c_str()), 0);
    ReplacingFileWriter writer;
    ASSERT_TRUE(writer.OpenAtSystemPath(dir.Path(row.link)));
    ASSERT_TRUE(writer.Write("ours", 4));
    WriteText(dir.Path(row.end), "another process's");
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(ReadText(dir.Path(row.end)), "ours");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path(row.link)));
  }
  EXPECT_EQ(EntryCount(), 5);  // sub, two links and their ends: no temporary file
}

// In a sticky world-writable folder, as /tmp is, another user's link is
// refused wherever a dangling chain meets it: named as the file, or reached
// through the user's own link. Nothing is made where it points. The user's
// own link there is written through.
TEST_F(ReplacingFileWriterTest, AnotherUsersLinkInASharedFolderIsNeverFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ASSERT_EQ(::mkdir(dir.Path("shared").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(dir.Path("shared").c_str(), 01777), 0);
  ASSERT_EQ(::symlink(dir.Path("planted.txt").c_str(), dir.Path("shared/planted").c_str()), 0);
  ASSERT_EQ(::lchown(dir.Path("shared/planted").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::symlink("planted", dir.Path("shared/mine").c_str()), 0);
  for (const char* name : {"shared/planted", "shared/mine"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteWhole(name, "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  EXPECT_FALSE(Exists(dir.Path("planted.txt")));

  ASSERT_EQ(::symlink(dir.Path("own.txt").c_str(), dir.Path("shared/own").c_str()), 0);
  EXPECT_TRUE(WriteWhole("shared/own", "through my link"));
  EXPECT_EQ(ReadText(dir.Path("own.txt")), "through my link");
  EXPECT_EQ(EntryCount(), 2);  // shared and own.txt
}

// The folder where the new file goes is the one found when the write began:
// moved meanwhile, with another folder or a link in its place, it still gets
// the file, and the folder now at its path gets nothing.
TEST_F(ReplacingFileWriterTest, TheFolderFoundIsTheFolderWritten) {
  ASSERT_EQ(::mkdir(dir.Path("other").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("sub/end", dir.Path("link").c_str()), 0);
  const struct {
    const char* named;    // the path the write is given
    const char* end;      // the file in sub that it writes
    bool byLink;          // another folder's link takes sub's place, else a new folder
  } rows[] = {{"sub/new", "new", true}, {"sub/old", "old", false}, {"link", "end", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.named);
    ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
    if (std::string(row.end) == "old") WriteText(dir.Path("sub/old"), "old");
    ReplacingFileWriter writer;
    ASSERT_TRUE(writer.OpenAtSystemPath(dir.Path(row.named)));
    ASSERT_EQ(::rename(dir.Path("sub").c_str(), dir.Path("moved").c_str()), 0);
    if (row.byLink) {
      ASSERT_EQ(::symlink("other", dir.Path("sub").c_str()), 0);
    } else {
      ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
    }
    ASSERT_TRUE(writer.Write("ours", 4));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadText(dir.Path("moved/") + row.end), "ours");
    EXPECT_EQ(EntryCount("moved"), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("other")));
    std::filesystem::remove_all(dir.Path("moved"));
    std::filesystem::remove(dir.Path("sub"));
  }
}

// Removed after it was found, a folder is never looked for again by a path
// (whose text the kernel gives as "<folder> (deleted)", a name anyone may
// make beforehand in a shared folder): the write fails. An existing target
// removed after it was found is written anew under the name given.
TEST_F(ReplacingFileWriterTest, WhatIsRemovedAfterItWasFoundIsNeverLookedForByItsDeletedName) {
  ASSERT_EQ(::mkdir(dir.Path("private").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("private", dir.Path("sub (deleted)").c_str()), 0);
  ASSERT_EQ(::symlink("sub/end", dir.Path("link").c_str()), 0);
  for (const char* named : {"sub/new", "link"}) {
    SCOPED_TRACE(named);
    ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
    InjectFaultAction(FaultPoint::TargetFound, [&] { ::rmdir(dir.Path("sub").c_str()); });
    EXPECT_FALSE(WriteWhole(named, "ours"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("private")));
  }

  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  WriteText(dir.Path("sub/old"), "old");
  ASSERT_EQ(::symlink("../private/old", dir.Path("sub/old (deleted)").c_str()), 0);
  InjectFaultAction(FaultPoint::TargetFound, [&] { ::unlink(dir.Path("sub/old").c_str()); });
  EXPECT_TRUE(WriteWhole("sub/old", "ours"));
  EXPECT_EQ(ReadText(dir.Path("sub/old")), "ours");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("private")));
  EXPECT_EQ(EntryCount("sub"), 2);  // old and the link
}

// A file named through /proc stands for an open file: it is written where
// it is, added at its end, as a shell's redirection would.
TEST_F(ReplacingFileWriterTest, WritesAnOpenFileNamedThroughProcInPlace) {
  WriteText(dir.Path("open"), "kept\n");
  const int fd = ::open(dir.Path("open").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string procName = "/proc/self/fd/" + std::to_string(fd);
  ASSERT_EQ(::symlink(procName.c_str(), dir.Path("via").c_str()), 0);
  for (const std::string& name : {procName, dir.Path("via")}) {
    ReplacingFileWriter writer;
    ASSERT_TRUE(writer.OpenAtSystemPath(name)) << name;
    EXPECT_TRUE(writer.WritesInPlace()) << name;
    EXPECT_TRUE(writer.Write("added\n", 6));
    EXPECT_TRUE(writer.Commit());
  }
  ::close(fd);
  EXPECT_EQ(ReadText(dir.Path("open")), "kept\nadded\nadded\n");
  EXPECT_EQ(EntryCount(), 2);
}

// One of the process's own descriptors open for writing, named through
// /proc or /dev/fd: the writer's bytes and those the process writes to the
// descriptor afterwards land in that order, whether the descriptor was
// opened truncating (a shell's >) or appending (>>).
TEST_F(ReplacingFileWriterTest, WritesThroughAnOwnDescriptorAtItsOffset) {
  const struct {
    const char* opened;
    int flags;
    const char* before;
    const char* after;
  } modes[] = {
      {">", O_WRONLY | O_CREAT | O_TRUNC, "", "body\n"},
      {">>", O_WRONLY | O_CREAT | O_APPEND, "kept\n", "kept\nbody\n"},
      {"<>", O_RDWR, "", "body\n"},
  };
  for (const auto& mode : modes) {
    const int fd = ::open(dir.Path("out").c_str(), mode.flags | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string number = std::to_string(fd);
    ::unlink(dir.Path("via").c_str());
    ASSERT_EQ(::symlink(("/dev/fd/" + number).c_str(), dir.Path("via").c_str()), 0);
    for (const std::string& name :
         {"/proc/self/fd/" + number, "/dev/fd/" + number, dir.Path("via")}) {
      ASSERT_EQ(::ftruncate(fd, 0), 0);
      ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
      ASSERT_EQ(::write(fd, mode.before, std::strlen(mode.before)),
                static_cast<ssize_t>(std::strlen(mode.before)));
      ReplacingFileWriter writer;
      ASSERT_TRUE(writer.OpenAtSystemPath(name)) << mode.opened << " " << name;
      EXPECT_TRUE(writer.WritesInPlace()) << mode.opened << " " << name;
      EXPECT_TRUE(writer.Write("body", 4));
      EXPECT_TRUE(writer.Commit());
      ASSERT_EQ(::write(fd, "\n", 1), 1);  // the line end the program adds
      EXPECT_EQ(ReadText(dir.Path("out")), mode.after) << mode.opened << " " << name;
    }
    ::close(fd);
  }
  EXPECT_EQ(EntryCount(), 2);  // out and via: nothing else was made
}

TEST_F(ReplacingFileWriterTest, AbandonAndFailuresLeaveTheTargetWhole) {
  WriteText(dir.Path("out"), "old");
  {
    ReplacingFileWriter writer;
    ASSERT_TRUE(writer.OpenAtSystemPath(dir.Path("out")));
    ASSERT_TRUE(writer.Write("new", 3));
  }  // abandoned by the destructor
  EXPECT_EQ(ReadText(dir.Path("out")), "old");
  EXPECT_EQ(EntryCount(), 1);

  InjectFault(FaultPoint::Write, ENOSPC);
  EXPECT_FALSE(WriteWhole("out", "new"));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  InjectFault(FaultPoint::Rename, EXDEV);
  EXPECT_FALSE(WriteWhole("out", "new"));
  EXPECT_EQ(ReadText(dir.Path("out")), "old");
  EXPECT_EQ(EntryCount(), 1);
}

TEST_F(ReplacingFileWriterTest, Refusals) {
  ASSERT_EQ(::mkdir(dir.Path("sub").c_str(), 0755), 0);
  EXPECT_FALSE(WriteWhole("sub", "x"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_FALSE(WriteWhole("missing/out", "x"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  if (::geteuid() != 0) {  // root may write anything
    WriteText(dir.Path("ro"), "ro");
    ASSERT_EQ(::chmod(dir.Path("ro").c_str(), 0444), 0);
    EXPECT_FALSE(WriteWhole("ro", "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadText(dir.Path("ro")), "ro");
  }
  ReplacingFileWriter writer;
  EXPECT_FALSE(writer.Write("x", 1));
  EXPECT_FALSE(writer.Commit());
}

TEST_F(ReplacingFileWriterTest, WritesWhatIsNoRegularFileInPlace) {
  ReplacingFileWriter writer;
  ASSERT_TRUE(writer.OpenAtSystemPath("/dev/null"));
  EXPECT_TRUE(writer.WritesInPlace());
  EXPECT_TRUE(writer.Write("discarded", 9));
  // Large writes, which a device takes in place like small ones.
  const std::string block(3 * 1024 * 1024, 'd');
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(writer.Write(block.data(), block.size()));
  EXPECT_TRUE(writer.Commit());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A write first removes what killed writers of the same target left; the
// user's files beside it and a live writer's temporary file stay.
TEST_F(ReplacingFileWriterTest, AWriteRemovesOnlyWhatKilledWritersLeft) {
  WriteText(dir.Path("out"), "old");
  const char* left[] = {".out.oxl-temp-a1b2c3d4", ".out.oxl-temp-zz99zz99"};
  const char* kept[] = {".out.backup", ".out.a1B2c3", ".other.oxl-temp-a1b2c3d4"};
  for (const char* name : left) WriteText(dir.Path(name), "left by a killed writer");
  for (const char* name : kept) WriteText(dir.Path(name), "the user's");

  ReplacingFileWriter live;
  ASSERT_TRUE(live.OpenAtSystemPath(dir.Path("out")));
  ASSERT_TRUE(live.Write("first", 5));
  EXPECT_TRUE(WriteWhole("out", "second"));
  for (const char* name : left) EXPECT_FALSE(Exists(dir.Path(name))) << name;
  for (const char* name : kept) EXPECT_EQ(ReadText(dir.Path(name)), "the user's") << name;
  EXPECT_TRUE(live.Commit());  // its temporary file was left alone
  EXPECT_EQ(ReadText(dir.Path("out")), "first");
  EXPECT_EQ(EntryCount(), 4);
}

// A large file, written in pieces of two sizes, arrives whole and in order.
TEST_F(ReplacingFileWriterTest, LargeFilesArriveWhole) {
  std::string text(17 * 1024 * 1024 + 5, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((i * 131) >> 9);
  for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{3000017}}) {
    ReplacingFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.Wide("big").c_str()));
    for (std::size_t at = 0; at < text.size(); at += piece) {
      ASSERT_TRUE(writer.Write(text.data() + at, std::min(piece, text.size() - at)));
    }
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(ReadText(dir.Path("big")) == text);
  }
  EXPECT_EQ(EntryCount(), 1);
}

}  // namespace
