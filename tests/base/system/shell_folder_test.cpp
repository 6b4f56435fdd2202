/*
 * Checks how the local application data folder is derived from XDG_DATA_HOME and HOME, and how an
 * unknown folder id is reported. The environment belongs to the whole process, so each change goes
 * through a scope guard that undoes it before the next case or test reads it.
 */
#include "base/system/shell_folder.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "tests/base/files/file_test_support.h"
#include "win32/hresult.h"
#include "win32/shell_folder.h"

namespace {

// Sets or removes a variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old text is copied before the variable changes, because setenv or unsetenv may
    // invalidate the pointer getenv returned. hadOld_ keeps "was unset" apart from "was empty".
    if (const char* old = std::getenv(name)) {
      old_ = old;
      hadOld_ = true;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (hadOld_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Not copied, so the name must outlive the guard; the tests pass literals.
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

}  // namespace

TEST(SpecialFolder, LocalApplicationDataFollowsTheDataHome) {
  const ScopedVariable home("HOME", "/home/tester");
  struct Case {
    const char* dataHome;  // null: not set
    std::string expected;
  } cases[] = {
      {"/srv/data", "/srv/data"},
      {"/srv/data/", "/srv/data"},  // one trailing separator is dropped
      {nullptr, "/home/tester/.local/share"},
      {"", "/home/tester/.local/share"},          // empty counts as not set
      {"relative/data", "/home/tester/.local/share"},  // and so does a relative path
  };
  for (const Case& c : cases) {
    // Restored at the end of each pass, while HOME stays fixed for the whole loop.
    const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    FileLocation folder(UTextRange<UTF8>("stale"));
    Windows::GetSpecialFolder(folder, win32::CSIDL_LOCAL_APPDATA);
    EXPECT_EQ(StringOf(folder.TextRange()), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
  }
}

TEST(SpecialFolder, FolderTheSystemCannotNameThrowsItsResult) {
  FileLocation folder;
  try {
    Windows::GetSpecialFolder(folder, 0x7777);
    ADD_FAILURE() << "no error";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), static_cast<win32::DWORD>(win32::E_INVALIDARG));
  }
  EXPECT_TRUE(folder.IsEmpty());
}
