/*
 * Checks the path and folder that the running program reports for itself against the link the
 * Linux kernel keeps in /proc. The test for long paths starts a copy of this binary and has it run
 * the first test by name, so renaming that test means changing the filter as well.
 */
#include "base/files/program_directory.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "base/files/module_file_name.h"
#include "tests/base/files/file_test_support.h"
#include "tests/win32/temp_directory.h"

namespace {

std::string ThisProgram() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Runs the command and gives what it wrote on its standard output.
std::string OutputOf(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    // A status of -1 makes the caller's comparison with 0 fail.
    status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // Closing waits for the command to end and gives its wait status, which is 0 only after a normal
  // exit with code 0.
  status = ::pclose(pipe);
  return output;
}

}  // namespace

TEST(ProgramDirectory, IsTheFolderOfTheRunningProgram) {
  const std::string program = ThisProgram();
  CopiedUString<UTF8> path;
  // A null module stands for the running program itself.
  Windows::GetModuleFileName(path, nullptr);
  EXPECT_EQ(StringOf(path.Text()), program);
  EXPECT_EQ(StringOf(WindowsPlatform::ProgramDirectory().TextRange()),
            std::filesystem::path(program).parent_path().string());
}

TEST(ProgramDirectory, AnotherModuleIsNotKnown) {
  CopiedUString<UTF8> path;
  try {
    Windows::GetModuleFileName(path, reinterpret_cast<win32::HMODULE>(0x1000));
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), 126u);  // ERROR_MOD_NOT_FOUND
  }
}

TEST(ProgramDirectory, ProgramPathLongerThanTheClassicLimitIsWhole) {
  // A copy of this test program, run from a directory deeper than 260 units,
  // checks its own path in full.
  TempDirectory dir;
  std::string deep = dir.Path();
  // Six names of 50 letters with their slashes add 306 characters, while each single name stays
  // well within the usual 255-byte limit.
  for (int i = 0; i != 6; ++i) deep += "/" + std::string(50, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  const std::string copy = deep + "/copied_tests";
  ASSERT_GT(copy.size(), 300u);
  std::filesystem::copy_file(ThisProgram(), copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  int status = 0;
  const std::string output =
      OutputOf(copy + " --gtest_filter=ProgramDirectory.IsTheFolderOfTheRunningProgram 2>&1", status);
  EXPECT_EQ(status, 0) << output;
  // A filter that matches no test can also end with status 0, so the summary must show that one
  // test really ran.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}
