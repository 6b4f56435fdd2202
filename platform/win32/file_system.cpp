/*
 * Creates directories and deletes files with Win32 results on top of mkdir and unlink. Each call
 * first converts its path with ToSystemPath, which sets the last error itself when it refuses.
 * Later failures set it here, and exceptions are turned into ERROR_NOT_ENOUGH_MEMORY because the
 * public functions are noexcept.
 */
#include "platform/win32/file_system.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/errno_map.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/fault_injection.h"
#include "platform/win32/file_attributes.h"
#include "platform/win32/last_error.h"
#include "platform/win32/share_modes.h"
#include "platform/win32/system_path.h"

namespace win32 {
namespace {

BOOL MakeDirectory(LPCWSTR path, mode_t mode) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return FALSE;
  RunFaultAction(FaultPoint::CreateDirectory);
  int error = TakeFault(FaultPoint::CreateDirectory);
  // An injected error takes the place of mkdir, so no directory is made in that case.
  if (error == 0 && ::mkdir(systemPath.c_str(), mode) != 0) error = errno;
  if (error != 0) {
    SetLastErrorFromErrno(error, ErrnoContext::CreateDirectory, systemPath.c_str());
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES /*securityAttributes*/) noexcept {
  try {
    // The process umask still applies: 0777 under umask 022 gives 0755.
    return MakeDirectory(path, 0777);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL CreatePrivateDirectoryW(LPCWSTR path) noexcept {
  try {
    // Leaves group and others without access whatever the umask is.
    return MakeDirectory(path, 0700);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL DeleteFileW(LPCWSTR path) noexcept {
  try {
    std::string systemPath;
    if (!ToSystemPath(path, systemPath)) return FALSE;
    struct stat info;
    // lstat looks at a link itself, as unlink does, so a link to a directory passes the directory
    // test below and can be deleted.
    if (::lstat(systemPath.c_str(), &info) != 0) {
      SetLastErrorFromErrno(errno, ErrnoContext::General, systemPath.c_str());
      return FALSE;
    }
    // unlink asks for write permission on the parent directory, not on the file, so the refusal of
    // read-only files has to be made here.
    if (S_ISDIR(info.st_mode) || IsReadOnlyFileMode(info.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (S_ISREG(info.st_mode)) {
      // Device and inode identify the file independently of its path: two hard links to one file
      // have the same identity.
      const FileIdentity identity{static_cast<std::uint64_t>(info.st_dev),
                                  static_cast<std::uint64_t>(info.st_ino)};
      // A verdict other than 0 is itself the error code to report.
      if (const DWORD verdict = CheckDeleteShare(identity)) {
        SetLastError(verdict);
        return FALSE;
      }
    }
    if (::unlink(systemPath.c_str()) != 0) {
      SetLastErrorFromErrno(errno, ErrnoContext::General, systemPath.c_str());
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

}  // namespace win32
