/*
 * Renames entries, replacing the target or refusing to, and flushes the parent directory on
 * request; RenameEntry adds the fault hook before it picks the kind of rename.
 */
#include "win32/entry_rename.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/fault_injection.h"
#include "win32/system_path.h"

namespace win32 {

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  // Only these two errors lead to the fallback; others, such as EEXIST, are the answer.
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without RENAME_NOREPLACE: test, then rename.
  struct stat info;
  // lstat does not follow links, so even a dangling symbolic link counts as an existing target.
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  // Only ENOENT shows that the name is free; otherwise the error of renameat2 is returned.
  if (errno != ENOENT) return error;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RenameEntry(const std::string& from, const std::string& to, bool replace) {
  RunFaultAction(FaultPoint::Rename);
  if (const int fault = TakeFault(FaultPoint::Rename)) return fault;
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  return RenameWithoutReplacing(from, to);
}

void SyncDirectoryOf(const std::string& path) {
  const int fd = ::open(ParentOfSystemPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace win32
