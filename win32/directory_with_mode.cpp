#include "win32/directory_with_mode.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {
namespace {

bool ModesRefused(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP; }

}  // namespace

int MakeDirectoryWithMode(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) != 0) return errno;
  int error = ::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  struct stat info;
  const bool directory = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  if (error == EOPNOTSUPP) {
    // No /proc to set the mode of an entry without following it: a plain
    // chmod, once the entry is seen to be a directory still.
    error = !directory ? EACCES : ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
  }
  if (ModesRefused(error)) {
    // A file system that sets no modes (many FUSE volumes): the directory
    // is kept when mkdir gave it the mode all the same.
    error = directory && (info.st_mode & 07777) == mode ? 0 : kModeRefused;
  } else if (error == 0) {
    // A chmod that said yes may still have changed nothing (a FUSE volume
    // that shows its own modes): what counts is the mode the next look
    // sees, which may give group and others no more than `mode` does.
    error = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                    (info.st_mode & 077 & ~mode) == 0
                ? 0
                : kModeRefused;
  }
  if (error != 0) ::rmdir(path.c_str());
  return error;
}

}  // namespace win32
