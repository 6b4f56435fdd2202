// Where the layer keeps the program's own state (registry hives and the like),
// and the home-directory rules it shares with the special folders. Not Win32
// functions: the layer's own helpers.
#pragma once

#include <array>
#include <string>

#include "win32/win32_types.h"

namespace win32 {

// The environment variables this layer takes paths from (the special
// folders' and the state directory's): HOME, XDG_DATA_HOME, XDG_CONFIG_HOME
// and OXL_WIN32_ROOT.
const std::array<const char*, 4>& PathEnvironmentVariables() noexcept;

// The value of the environment variable when it is an absolute path.
bool AbsolutePathFromEnvironment(const char* variable, std::string& out);

// $HOME when it is an absolute path, else the home directory of the user
// database; false when neither is known.
bool HomeDirectory(std::string& out);

// The folder joined with a tail that begins with a slash, with no slash
// doubled: "/" and "/.config" give "/.config". An empty tail leaves the
// folder as it is.
std::string BelowFolder(std::string folder, const std::string& tail);

// The user id the process runs as (its effective one), which owns what it
// makes.
unsigned ProcessUserId() noexcept;

// Creates the directory and every missing parent, each new one with mode
// 0700 whatever the umask; existing ones are left as they are. 0, the errno
// of the failure, or kModeRefused.
int CreatePrivateDirectories(const std::string& path);

// Whose state a file holds: the computer's or the calling user's.
enum class StateScope { Machine, User };

// Creates the directory and every missing parent for state of the scope,
// each new one with mode 0755 for the machine (every local user reads the
// machine's state) and 0700 for the user, set exactly whatever the umask;
// existing ones are left as they are. 0, the errno of the failure, or
// kModeRefused (directory_with_mode.h) for a folder the file system will not
// give its mode.
int CreateStateDirectories(StateScope scope, const std::string& path);

// The directory of the scope's state: /var/lib/quillon for the machine and
// ${XDG_CONFIG_HOME:-~/.config}/quillon for the user. When the environment
// variable OXL_WIN32_ROOT names a directory (not empty), <root>/machine and
// <root>/user instead, so that tests and administrators can move all state.
// 0, or ERROR_PATH_NOT_FOUND (3) when the user scope finds no home directory.
// Nothing is created.
DWORD StateDirectory(StateScope scope, std::string& out);

}  // namespace win32
