#include "base/files/directory_creation.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/base/files/file_test_support.h"
#include "tests/win32/temp_directory.h"
#include "win32/fault_injection.h"

namespace {

using WindowsPlatform::CreateDirectory;
using WindowsPlatform::CreateDirectoryTree;
using WindowsPlatform::CreateNewDirectory;
using WindowsPlatform::EnsureDirectory;
using WindowsPlatform::EnsureDirectoryChecked;

const SecurityAttributesRef kDefault;
const SecurityAttributesRef kOwnerOnly = SecurityAttributesRef::OwnerOnly();

bool IsDirectory(const std::string& path) { return std::filesystem::is_directory(path); }

class DirectoryCreationTest : public ::testing::Test {
 protected:
  void SetUp() override { savedUmask_ = ::umask(022); }
  void TearDown() override {
    ::umask(savedUmask_);
    win32::ClearFaults();
  }

  TempDirectory dir;

 private:
  mode_t savedUmask_ = 0;
};

}  // namespace

TEST_F(DirectoryCreationTest, SecurityDecidesWhoMayUseTheDirectory) {
  struct Case {
    const char* name;
    void (*create)(const FileLocation&, const SecurityAttributesRef&);
  } creators[] = {{"create", CreateDirectory},
                  {"new", CreateNewDirectory},
                  {"ensure", EnsureDirectory},
                  {"checked", EnsureDirectoryChecked}};
  for (const Case& c : creators) {
    c.create(At(dir.Path(std::string(c.name) + "-shared")), kDefault);
    c.create(At(dir.Path(std::string(c.name) + "-own")), kOwnerOnly);
    EXPECT_EQ(ModeOf(dir.Path(std::string(c.name) + "-shared")), 0755u) << c.name;
    EXPECT_EQ(ModeOf(dir.Path(std::string(c.name) + "-own")), 0700u) << c.name;
  }
}

TEST_F(DirectoryCreationTest, CreateRefusesWhatIsThere) {
  std::filesystem::create_directory(dir.Path("sub"));
  WriteText(dir.Path("file"), "x");
  struct Case {
    std::string path;
    ExpectedFileError error;
  } cases[] = {
      {dir.Path("sub"), {"class DirectoryExists", 0, ""}},
      {dir.Path("file"), {"class DirectoryExists", 0, ""}},
      {dir.Path("missing/sub"), {"class DirectoryCreateFailed", 3, dir.Path("missing/sub")}},
      {dir.Path("file/sub"), {"class DirectoryCreateFailed", 3, dir.Path("file/sub")}},
  };
  for (const Case& c : cases) {
    ExpectFileError([&] { CreateDirectory(At(c.path), kDefault); }, c.error, c.path);
    ExpectFileError([&] { CreateNewDirectory(At(c.path), kOwnerOnly); }, c.error, c.path);
  }
  ExpectFileError([&] { CreateNewDirectory(At(""), kDefault); }, {"class EmptyFileLocationError", 0, ""});
}

TEST_F(DirectoryCreationTest, EnsureAcceptsADirectoryAndRefusesAnythingElse) {
  std::filesystem::create_directory(dir.Path("sub"));
  ::chmod(dir.Path("sub").c_str(), 0750);
  EnsureDirectory(At(dir.Path("sub")), kOwnerOnly);
  EXPECT_EQ(ModeOf(dir.Path("sub")), 0750u);  // an existing directory is left as it is

  WriteText(dir.Path("file"), "x");
  struct Case {
    std::string path;
    ExpectedFileError error;
  } cases[] = {
      {"", {"class DirectoryNotFoundError", 0, ""}},
      {dir.Path("file"), {"class DirectoryNotFoundError", 0, dir.Path("file")}},
      {dir.Path("missing/sub"), {"class DirectoryNotFoundError", 3, dir.Path("missing/sub")}},
  };
  for (const Case& c : cases) ExpectFileError([&] { EnsureDirectory(At(c.path), kDefault); }, c.error, c.path);
  ExpectFileError([&] { EnsureDirectoryChecked(At(""), kDefault); }, {"class EmptyFileLocationError", 0, ""});
}

TEST_F(DirectoryCreationTest, EnsureAcceptsADirectoryMadeByAnotherMeanwhile) {
  // Another process creates the directory between the look and the creation.
  const std::string raced = dir.Path("raced");
  win32::InjectFaultAction(win32::FaultPoint::CreateDirectory, [&] { ::mkdir(raced.c_str(), 0700); });
  EnsureDirectory(At(raced), kOwnerOnly);
  EXPECT_TRUE(IsDirectory(raced));

  // A file that appears there is still refused, as one found at the look.
  const std::string file = dir.Path("file");
  win32::InjectFaultAction(win32::FaultPoint::CreateDirectory, [&] { WriteText(file, "x"); });
  ExpectFileError([&] { EnsureDirectory(At(file), kDefault); },
                  {"class DirectoryNotFoundError", 0, file});

  // Creating a new directory still insists on being the one who made it.
  const std::string again = dir.Path("again");
  win32::InjectFaultAction(win32::FaultPoint::CreateDirectory, [&] { ::mkdir(again.c_str(), 0700); });
  ExpectFileError([&] { CreateNewDirectory(At(again), kDefault); }, {"class DirectoryExists", 0, ""});
}

TEST_F(DirectoryCreationTest, EnsureFromManyThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kDirectories = 100;
  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t != kThreads; ++t) {
    threads.emplace_back([&] {
      ++ready;
      while (ready.load() != kThreads) std::this_thread::yield();
      for (int i = 0; i != kDirectories; ++i) {
        try {
          EnsureDirectory(At(dir.Path("d" + std::to_string(i))), kOwnerOnly);
        } catch (...) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (int i = 0; i != kDirectories; ++i) EXPECT_TRUE(IsDirectory(dir.Path("d" + std::to_string(i))));
}

TEST_F(DirectoryCreationTest, TreeCreatesEveryMissingAncestor) {
  std::filesystem::create_directory(dir.Path("a"));
  CreateDirectoryTree(At(dir.Path("a/b/c")));
  EXPECT_TRUE(IsDirectory(dir.Path("a/b/c")));
  CreateDirectoryTree(At(dir.Path("a/b/c")));  // all there: nothing to do
  CreateDirectoryTree(At(dir.Path("a\\b\\c\\")));  // either separator, a trailing one

  // The program's own tree: every directory made is private, an existing
  // ancestor keeps its mode. Deeper than the classic path limit.
  std::string deep = dir.Path("own");
  for (int i = 0; i != 8; ++i) deep += "/" + std::string(40, static_cast<char>('k' + i));
  ASSERT_GT(deep.size(), 300u);
  CreateDirectoryTree(At(deep), kOwnerOnly);
  EXPECT_TRUE(IsDirectory(deep));
  EXPECT_EQ(ModeOf(deep), 0700u);
  EXPECT_EQ(ModeOf(dir.Path("own")), 0700u);
  EXPECT_EQ(ModeOf(dir.Path("a")), 0755u);
}

TEST_F(DirectoryCreationTest, TreeRefusals) {
  std::filesystem::create_directory(dir.Path("a"));
  WriteText(dir.Path("a/b"), "x");
  struct Case {
    std::string path;
    ExpectedFileError error;
  } cases[] = {
      // A file is no folder: the system's reason, ERROR_DIRECTORY.
      {dir.Path("a/b"), {"class FileFoundError", 267, dir.Path("a/b")}},
      {dir.Path("a/b/c"), {"class FileFoundError", 267, dir.Path("a/b")}},
      {"", {"class EmptyFileLocationError", 0, ""}},
      // A relative name alone has no parent to build on.
      {"oxl-missing-relative-name", {"class InvalidFileLocation", 0, "oxl-missing-relative-name"}},
  };
  for (const Case& c : cases) ExpectFileError([&] { CreateDirectoryTree(At(c.path)); }, c.error, c.path);
  EXPECT_FALSE(Exists("oxl-missing-relative-name"));
}

// '*' and '?' are legal in names here: the tree looks each name up as it is
// written, never as a pattern that another entry could answer.
TEST_F(DirectoryCreationTest, TreeTakesWildcardCharactersAsNames) {
  std::filesystem::create_directory(dir.Path("dir1"));
  WriteText(dir.Path("file1"), "x");
  std::filesystem::create_directory(dir.Path("n?"));  // a pattern "n?" reports n1 first
  WriteText(dir.Path("n1"), "x");
  WriteText(dir.Path("q?"), "x");  // a pattern "q?" reports q0 first
  std::filesystem::create_directory(dir.Path("q0"));
  struct Case {
    const char* name;
    const char* refused;  // the FileFoundError's path, or nullptr: a directory is there
  } cases[] = {
      {"di*", nullptr},          // beside a directory it matches
      {"fi?e1", nullptr},        // beside a file it matches
      {"di*/sub", nullptr},      // below a new one
      {"x*", nullptr},           // matching nothing
      {"n?", nullptr},           // there already, beside a file it matches
      {"q?", "q?"},              // a file there, beside a directory it matches
      {"q?/sub", "q?"},
  };
  for (const Case& c : cases) {
    if (c.refused == nullptr) {
      CreateDirectoryTree(At(dir.Path(c.name)));
      EXPECT_TRUE(IsDirectory(dir.Path(c.name))) << c.name;
    } else {
      ExpectFileError([&] { CreateDirectoryTree(At(dir.Path(c.name))); },
                      {"class FileFoundError", 267, dir.Path(c.refused)}, c.name);
    }
  }
  EXPECT_EQ(EntryNames(dir.Path()), (std::vector<std::string>{"di*", "dir1", "fi?e1", "file1", "n1",
                                                              "n?", "q0", "q?", "x*"}));
  EXPECT_EQ(EntryNames(dir.Path("di*")), std::vector<std::string>{"sub"});
  EXPECT_TRUE(EntryNames(dir.Path("dir1")).empty());
}
