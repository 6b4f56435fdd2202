#include "win32/atomic_file.h"

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/share_modes.h"
#include "win32/sibling_temporary.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// Sets the file's modification time to the real-time clock and notes it
// with the file's identity; the stamp stays empty when that fails.
void StampModificationTime(int fd, ReplacedFileStamp& stamp) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  struct stat info;
  if (::clock_gettime(CLOCK_REALTIME, &times[1]) != 0 || ::futimens(fd, times) != 0 ||
      ::fstat(fd, &info) != 0) {
    stamp = ReplacedFileStamp();
    return;
  }
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.modifiedSeconds = times[1].tv_sec;
  stamp.modifiedNanoseconds = times[1].tv_nsec;
}

}  // namespace

BOOL ReplaceWholeFileAtSystemPath(std::string target, const void* data, std::size_t size,
                                  unsigned mode, ReplacedFileStamp* stamp) {
  if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  while (target.size() > 1 && target.back() == '/') target.pop_back();

  struct stat info;
  if (::lstat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || IsReadOnlyFileMode(info.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    const DWORD verdict = CheckShare(
        IdentityOfFile(info), ShareRightsOfAccess(GENERIC_READ | GENERIC_WRITE), FILE_SHARE_READ);
    if (verdict != ERROR_SUCCESS) return Fail(verdict);
  } else if (errno != ENOENT) {
    return FailErrno(errno, ErrnoContext::CreateFile, target.c_str());
  } else {
    const std::string directory = ParentOfSystemPath(target);
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return Fail(ERROR_PATH_NOT_FOUND);
    }
  }

  RemoveStaleSiblingTemporaries(target);
  std::string temporary;
  int error = 0;
  const int fd = CreateSiblingTemporary(target, 0600, temporary, error);
  if (fd < 0) return FailErrno(error, ErrnoContext::CreateFile, temporary.c_str());
  std::size_t written = 0;
  error = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
  if (error == EPERM || error == ENOSYS || error == EOPNOTSUPP) {
    // A file system that sets no modes: the file is kept when it was made
    // with the mode all the same.
    struct stat info;
    if (::fstat(fd, &info) == 0 && (info.st_mode & 07777) == (mode & 07777)) error = 0;
  } else if (error == 0) {
    // A chmod that said yes on a volume that shows modes of its own: the
    // file is kept only when it gives group and others no more than `mode`.
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      error = errno;
    } else if ((info.st_mode & 077 & ~mode) != 0) {
      error = EOPNOTSUPP;
    }
  }
  if (error == 0) error = WriteFully(fd, data, size, written);
  if (error == 0 && stamp != nullptr) StampModificationTime(fd, *stamp);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0) {
    RunFaultAction(FaultPoint::Rename);
    error = TakeFault(FaultPoint::Rename);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  }
  if (error != 0) ::unlink(temporary.c_str());
  // Closed only now: the lock marks the temporary file as live until its
  // name is gone. The data reached the disk with the fsync.
  ::close(fd);
  if (error != 0) return FailErrno(error, ErrnoContext::CreateFile, target.c_str());
  const int directory =
      ::open(ParentOfSystemPath(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return TRUE;
}

BOOL ReplaceWholeFileW(LPCWSTR path, const void* data, std::size_t size) noexcept {
  return FailOnException(FALSE, [&] {
    if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
    std::string target;
    if (!ToSystemPath(path, target)) return FALSE;
    return ReplaceWholeFileAtSystemPath(std::move(target), data, size);
  });
}

}  // namespace win32
