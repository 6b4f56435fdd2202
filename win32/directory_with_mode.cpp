#include "win32/directory_with_mode.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

int MakeDirectoryWithMode(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0) return errno;
  int error = ::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (error == EOPNOTSUPP) {
    // No /proc to set the mode of an entry without following it: a plain
    // chmod, once the entry is seen to be a directory still.
    struct stat info;
    error = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                    ::chmod(path.c_str(), mode) == 0
                ? 0
                : EACCES;
  }
  if (error != 0) ::rmdir(path.c_str());
  return error;
}

}  // namespace win32
