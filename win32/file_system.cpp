/*
 * Creates directories and deletes files through POSIX calls, answering with Win32 results. The
 * exported functions run their helper inside FailOnException, because building the path string can
 * throw and they are noexcept. Each helper translates the path first, then turns a refused check
 * or an errno into FALSE with an error code.
 */
#include "win32/file_system.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "win32/directory_with_mode.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/share_modes.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// A private directory gets its mode whatever the umask; another one the
// usual permissions under it.
BOOL MakeDirectory(LPCWSTR path, bool isPrivate) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return FALSE;
  RunFaultAction(FaultPoint::CreateDirectory);
  // An injected error skips the real call and is then reported like a genuine failure, so no
  // directory is created.
  int error = TakeFault(FaultPoint::CreateDirectory);
  if (error == 0) {
    if (isPrivate) {
      error = MakeDirectoryWithMode(systemPath, 0700);
    } else if (::mkdir(systemPath.c_str(), 0777) != 0) {
      error = errno;
    }
  }
  // A folder the file system will not give the program's mode: the request
  // is not supported there.
  if (error == kModeRefused) return Fail(ERROR_NOT_SUPPORTED);
  if (error != 0) return FailErrno(error, ErrnoContext::CreateDirectory, systemPath.c_str());
  return TRUE;
}

BOOL DeleteFileEntry(LPCWSTR path) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return FALSE;
  struct stat info;
  if (::lstat(systemPath.c_str(), &info) != 0) {
    return FailErrno(errno, ErrnoContext::General, systemPath.c_str());
  }
  // unlink needs write permission on the folder, not on the file, so without this test a read-only
  // file could be deleted. lstat describes the link itself, so a link to a directory is not taken
  // for one.
  if (S_ISDIR(info.st_mode) || IsReadOnlyFileMode(info.st_mode)) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  if (S_ISREG(info.st_mode)) {
    if (const DWORD verdict = CheckDeleteShare(IdentityOfFile(info))) return Fail(verdict);
  }
  if (::unlink(systemPath.c_str()) != 0) {
    return FailErrno(errno, ErrnoContext::General, systemPath.c_str());
  }
  return TRUE;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES /*securityAttributes*/) noexcept {
  return FailOnException(FALSE, [&] { return MakeDirectory(path, false); });
}

BOOL CreatePrivateDirectoryW(LPCWSTR path) noexcept {
  return FailOnException(FALSE, [&] { return MakeDirectory(path, true); });
}

BOOL DeleteFileW(LPCWSTR path) noexcept {
  return FailOnException(FALSE, [&] { return DeleteFileEntry(path); });
}

}  // namespace win32
