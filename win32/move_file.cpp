#include "win32/move_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/same_file.h"
#include "win32/share_modes.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// rename, or renameat2 with RENAME_NOREPLACE; the rename fault hook applies.
int RenameEntry(const std::string& from, const std::string& to, bool replace) {
  RunFaultAction(FaultPoint::Rename);
  if (const int fault = TakeFault(FaultPoint::Rename)) return fault;
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without RENAME_NOREPLACE: test, then rename.
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return EEXIST;
  if (errno != ENOENT) return error;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void SyncDirectoryOf(const std::string& path) {
  const int fd = ::open(ParentOfSystemPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The move across file systems: a copy beside the target, renamed into place,
// then the source deleted. Returns 0 or an errno.
int CopyAcross(const std::string& from, const std::string& to, bool replace, bool writeThrough) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (source < 0) return errno;
  struct stat info;
  if (::fstat(source, &info) != 0) {
    const int error = errno;
    ::close(source);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {  // only file data is copied
    ::close(source);
    return EXDEV;
  }
  std::string temporary = ParentOfSystemPath(to) + "/.move-XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int copy = ::mkostemp(name.data(), O_CLOEXEC);
  if (copy < 0) {
    const int error = errno;
    ::close(source);
    return error;
  }
  temporary = name.data();
  int error = CopyData(source, copy);
  ::close(source);
  if (error == 0 && ::fchmod(copy, info.st_mode & 07777) != 0) error = errno;
  if (error == 0) {
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(copy, times);
  }
  if (error == 0 && writeThrough && ::fsync(copy) != 0) error = errno;
  if (::close(copy) != 0 && error == 0) error = errno;
  if (error == 0) error = RenameEntry(temporary, to, replace);
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (writeThrough) SyncDirectoryOf(to);
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

BOOL Move(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) {
  if (newPath == nullptr || (flags & MOVEFILE_DELAY_UNTIL_REBOOT)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::string from;
  std::string to;
  if (!ToSystemPath(existingPath, from) || !ToSystemPath(newPath, to)) return FALSE;
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;

  struct stat source;
  if (::lstat(from.c_str(), &source) != 0) {
    return FailErrno(errno, ErrnoContext::MoveFile, from.c_str());
  }
  if (S_ISREG(source.st_mode)) {
    if (const DWORD verdict = CheckDeleteShare(IdentityOfFile(source))) return Fail(verdict);
  }
  struct stat target;
  if (replace && ::lstat(to.c_str(), &target) == 0 &&
      !SameFile(target, source)) {
    if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode) || IsReadOnlyFileMode(target.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    if (S_ISREG(target.st_mode)) {
      if (const DWORD verdict = CheckDeleteShare(IdentityOfFile(target))) return Fail(verdict);
    }
  }

  const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  int error = RenameEntry(from, to, replace);
  if (error == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(source.st_mode)) {
    error = CopyAcross(from, to, replace, writeThrough);
  } else if (error == 0 && writeThrough) {
    SyncDirectoryOf(to);
  }
  if (error != 0) {
    return FailErrno(error, ErrnoContext::MoveFile, (error == ENOENT ? to : from).c_str());
  }
  return TRUE;
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags) noexcept {
  return FailOnException(FALSE, [&] { return Move(existingPath, newPath, flags); });
}

}  // namespace win32
