/*
 * Translates a POSIX errno into a Win32 or Winsock code and, on request, stores it as the last
 * error. SetLastErrorFromErrno goes through ErrorFromErrno, which picks one of two tables by
 * context: socket calls go to WinsockErrorFromErrno, the rest to the general switch. Only ENOENT
 * with a path touches the file system, to see whether the parent directory exists. The errno is
 * passed by value, so that look cannot disturb the error being translated.
 */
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
  // A parent that exists but is no directory counts as missing. stat follows symbolic links, so a
  // link to a directory counts as a directory.
  return ::stat(ParentOfSystemPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Winsock code of a socket call's errno; an error Winsock has no name
// for is an invalid argument, as a socket call sees it.
DWORD WinsockErrorFromErrno(int error) noexcept {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case EINTR: return WSAEINTR;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // In the general table the same errno is a lock conflict (33); here it means that a
    // non-blocking socket has nothing to do yet (10035).
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    // A send on a connection the peer has shut: no signal, an error.
    case EPIPE: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

}  // namespace

DWORD ErrorFromErrno(int error, ErrnoContext context, const char* path) noexcept {
  // Has to come before the general switch, which gives other codes for the same errno: ETIMEDOUT
  // is 10060 for a socket, 1460 elsewhere.
  if (context == ErrnoContext::Socket) return WinsockErrorFromErrno(error);
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      if (path != nullptr && *path != '\0') {
        // Building the parent's path can throw, and an exception leaving this noexcept function
        // would end the process; the fallback is the answer given without a path.
        try {
          // For a missing /a/b/c.txt: 2 when /a/b is a directory, 3 when /a/b is missing too.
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
    // OpenFile also answers 5 when an open succeeds on a directory, so both routes agree.
    case EISDIR:
    case ETXTBSY:
      return ERROR_ACCESS_DENIED;
    case EROFS:
      return ERROR_WRITE_PROTECT;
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
    // A lock that another holds (flock with LOCK_NB). No read or write gets
    // here: a non-blocking descriptor is waited on (descriptor_io.h).
    case EAGAIN:
      return ERROR_LOCK_VIOLATION;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ESPIPE:
      return ERROR_SEEK;
    // A file grown past the size limit shares code 112 with a full disk, so callers cannot tell
    // the two apart.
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
