#include "win32/errno_map.h"

#include <cerrno>

#include <sys/stat.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/system_path.h"

namespace win32 {
namespace {

// True when the directory that would hold path exists.
bool ParentDirectoryExists(const char* path) {
  struct stat info;
  return ::stat(ParentOfSystemPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

DWORD ErrorFromErrno(int error, ErrnoContext context, const char* path) noexcept {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      if (path != nullptr && *path != '\0') {
        try {
          return ParentDirectoryExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        } catch (...) {
          return ERROR_FILE_NOT_FOUND;
        }
      }
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return context == ErrnoContext::CreateDirectory || context == ErrnoContext::MoveFile
                 ? ERROR_ALREADY_EXISTS
                 : ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EDQUOT:
      return ERROR_DISK_QUOTA_EXCEEDED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
      return ERROR_BUSY;
    case EAGAIN:
      return ERROR_LOCK_VIOLATION;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ESPIPE:
      return ERROR_SEEK;
    case EFBIG:
      return ERROR_DISK_FULL;
    case EIO:
      return ERROR_GEN_FAILURE;
    case EFAULT:
      return ERROR_NOACCESS;
    case ENOSYS:
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT:
      return ERROR_TIMEOUT;
    case ENXIO:
    case ENODEV:
      return ERROR_NOT_READY;
    case EILSEQ:
      return ERROR_NO_UNICODE_TRANSLATION;
    case EOVERFLOW:
      return ERROR_ARITHMETIC_OVERFLOW;
    default:
      return ERROR_GEN_FAILURE;
  }
}

DWORD SetLastErrorFromErrno(int error, ErrnoContext context, const char* path) noexcept {
  const DWORD code = ErrorFromErrno(error, context, path);
  SetLastError(code);
  return code;
}

}  // namespace win32
