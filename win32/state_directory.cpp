/*
 * Works out directory paths from the environment and the user database, and creates chains of
 * directories with an exact mode. StateDirectory only builds the path as text;
 * CreateStateDirectories is the separate step that puts folders on disk. For the user scope the
 * sources are tried in order: OXL_WIN32_ROOT, XDG_CONFIG_HOME, then HomeDirectory, which itself
 * prefers HOME to the user database.
 */
#include "win32/state_directory.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/directory_with_mode.h"
#include "win32/environment.h"
#include "win32/error_codes.h"

namespace win32 {

const std::array<const char*, 4>& PathEnvironmentVariables() noexcept {
  static constexpr std::array<const char*, 4> kVariables = {"HOME", "XDG_DATA_HOME",
                                                            "XDG_CONFIG_HOME", "OXL_WIN32_ROOT"};
  return kVariables;
}

bool AbsolutePathFromEnvironment(const char* variable, std::string& out) {
  std::string value;
  if (!ReadEnvironmentVariable(variable, value) || value.empty() || value[0] != '/') return false;
  out = std::move(value);
  return true;
}

bool HomeDirectory(std::string& out) {
  if (AbsolutePathFromEnvironment("HOME", out)) return true;
  // The strings of entry point into this buffer, so pw_dir is copied to out before the buffer
  // goes.
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  // getpwuid_r returns 0 with found null when the user has no entry, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return false;
  }
  out = found->pw_dir;
  return true;
}

std::string BelowFolder(std::string folder, const std::string& tail) {
  if (tail.empty()) return folder;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + tail;
}

unsigned ProcessUserId() noexcept { return ::geteuid(); }

int CreatePrivateDirectories(const std::string& path) {
  return CreateStateDirectories(StateScope::User, path);
}

int CreateStateDirectories(StateScope scope, const std::string& path) {
  const mode_t mode = scope == StateScope::Machine ? 0755 : 0700;
  // Starting at 1 skips the root's slash. "/a/b" gives the parts "/a" and "/a/b"; the last has
  // slash at npos, which makes substr take the whole path. An empty path creates nothing and
  // returns 0.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty()) {
      const int error = MakeDirectoryWithMode(part, mode);
      if (error != 0 && error != EEXIST) return error;
    }
    if (slash == std::string::npos) return 0;
  }
}

DWORD StateDirectory(StateScope scope, std::string& out) {
  std::string base;
  if (ReadEnvironmentVariable("OXL_WIN32_ROOT", base) && !base.empty()) {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // A root of "/" already ends in the slash, so the result is "/machine" and not "//machine".
    if (base != "/") base += '/';
    out = base + (scope == StateScope::Machine ? "machine" : "user");
    return ERROR_SUCCESS;
  }
  if (scope == StateScope::Machine) {
    out = "/var/lib/quillon";
    return ERROR_SUCCESS;
  }
  std::string config;
  if (!AbsolutePathFromEnvironment("XDG_CONFIG_HOME", config)) {
    if (!HomeDirectory(config)) return ERROR_PATH_NOT_FOUND;
    config = BelowFolder(std::move(config), "/.config");
  }
  out = config + "/quillon";
  return ERROR_SUCCESS;
}

}  // namespace win32
