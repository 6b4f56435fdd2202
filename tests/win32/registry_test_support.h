// A private registry for one test: OXL_WIN32_ROOT names a fresh directory
// while the object lives, so the hives of both roots start empty there; the
// variable is restored afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/win32/temp_directory.h"

// Sets (or, with a null value, removes) an environment variable for the
// object's life.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (saved_) {
      ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

class PrivateRegistry {
 public:
  PrivateRegistry() : root_("OXL_WIN32_ROOT", directory_.Path().c_str()) {}

  std::string MachineHive() const {
    return directory_.Path("machine/registry/HKEY_LOCAL_MACHINE.reg");
  }
  std::string UserHive() const { return directory_.Path("user/registry/HKEY_CURRENT_USER.reg"); }
  const TempDirectory& Directory() const { return directory_; }

 private:
  TempDirectory directory_;
  ScopedEnvironment root_;
};
