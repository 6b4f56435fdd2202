/*
 * Checks which folder SHGetFolderPathW gives for local application data, and the HRESULT it
 * returns for missing folders, bad arguments and results that are too long. A test takes a fresh
 * directory from TestDirectory and points XDG_DATA_HOME and HOME into it through ScopedVariable,
 * so the user's real folders play no part. The environment belongs to the whole process, so these
 * tests must not run on threads side by side. The steps of the second test build on the folders
 * and files the earlier steps left.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/hresult.h"
#include "win32/shell_folder.h"

using namespace win32;

namespace {

// Sets or (null) removes a variable for the life of the object.
class ScopedVariable {
 public:
  // The old value is copied before the change, since setenv and unsetenv may invalidate the
  // pointer getenv returned.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  // Tells a variable that was not set from one set to an empty value; old_ is empty in both cases.
  bool had_;
  std::string old_;
};

std::filesystem::path TestDirectory() {
  // The random number keeps runs at the same time apart. Call this only inside a running test:
  // current_test_info() is null elsewhere.
  auto dir = std::filesystem::temp_directory_path() /
             ("oxl_shell_folder_" + std::to_string(std::random_device{}()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

TEST(SHGetFolderPathW, LocalApplicationDataFollowsXdgThenHome) {
  const std::string dir = TestDirectory().string();
  const std::string data = dir + "/data";
  const std::string dataWithSlash = data + "/";
  const std::string home = dir + "/home";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(home + "/.local/share");
  struct Case {
    // Null leaves the variable unset. Unset, empty and relative values all fall back to HOME,
    // while an absolute value is returned as written, even with its trailing slash.
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {data.c_str(), home.c_str(), data},
      {nullptr, home.c_str(), home + "/.local/share"},
      {"", home.c_str(), home + "/.local/share"},
      {"relative/data", home.c_str(), home + "/.local/share"},
      {dataWithSlash.c_str(), home.c_str(), dataWithSlash},
  };
  for (const Case& c : cases) {
    ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
    ScopedVariable homeVariable("HOME", c.home);
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path),
              S_OK)
        << (c.xdg ? c.xdg : "(unset)");
    // Widening byte by byte gives the right UTF-16 only for ASCII paths.
    std::u16string expected(c.expected.begin(), c.expected.end());
    EXPECT_EQ(std::u16string(path), expected);
  }
  std::filesystem::remove_all(dir);
}

TEST(SHGetFolderPathW, MissingFolderCreationAndRefusals) {
  const std::string dir = TestDirectory().string();
  // The two UTF-8 bytes C3 A9 must come back as the single UTF-16 unit 00E9.
  const std::string home = dir + "/h\xC3\xA9me";
  ScopedVariable xdg("XDG_DATA_HOME", nullptr);
  ScopedVariable homeVariable("HOME", home.c_str());
  WCHAR path[MAX_PATH];
  // S_FALSE means the path was built but no such folder exists; asking must not create it.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_FALSE);
  EXPECT_FALSE(std::filesystem::exists(home));
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, 0,
                             path),
            S_OK);
  // Creation makes the missing parents too, here the home folder itself.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path),
            S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(home + "/.local/share"));
  EXPECT_EQ(std::u16string(path), std::u16string(dir.begin(), dir.end()) + u"/h\u00e9me/.local/share");
  // A file where the folder should be is no folder, created or not.
  std::filesystem::remove(home + "/.local/share");
  // The temporary stream closes at the end of the statement, so the file is there before the next
  // call.
  std::ofstream(home + "/.local/share") << "file";
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path),
            HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_FALSE);

  struct Case {
    int folder;
    HANDLE token;
    DWORD flags;
    HRESULT expected;
  } cases[] = {
      {0x0005, nullptr, 0, E_INVALIDARG},  // the documents folder is not offered
      {CSIDL_LOCAL_APPDATA, reinterpret_cast<HANDLE>(4), 0, E_INVALIDARG},
      {CSIDL_LOCAL_APPDATA, nullptr, 7, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.folder, c.token, c.flags, path), c.expected);
  }
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);

  const std::string tooLong = "/" + std::string(300, 'x');
  // Hides the outer guard of the same variable. Guards are destroyed in reverse order, so this one
  // restores "unset" first and the outer one then the original value. The path has 301 characters,
  // more than MAX_PATH (260) holds.
  ScopedVariable longXdg("XDG_DATA_HOME", tooLong.c_str());
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path),
            HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE));
  std::filesystem::remove_all(dir);
}
