/*
 * Maps between Win32 file attributes and the permission bits of a POSIX mode. Reading goes through
 * stat and AttributesOfMode; writing changes nothing but the write bits, through chmod. Both
 * directions follow symbolic links, so they concern the target.
 */
#include "platform/win32/file_attributes.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "platform/win32/errno_map.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/last_error.h"
#include "platform/win32/system_path.h"

namespace win32 {

DWORD AttributesOfMode(unsigned mode) noexcept {
  DWORD attributes = 0;
  if (S_ISDIR(mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  // The owner's write bit alone decides: mode 0464 counts as read-only although its group may
  // write.
  if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is returned just when no other attribute
  // applies.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool IsReadOnlyFileMode(unsigned mode) noexcept { return S_ISREG(mode) && (mode & S_IWUSR) == 0; }

DWORD GetFileAttributesW(LPCWSTR path) noexcept {
  try {
    std::string systemPath;
    if (!ToSystemPath(path, systemPath)) return INVALID_FILE_ATTRIBUTES;
    struct stat info;
    if (::stat(systemPath.c_str(), &info) != 0) {
      SetLastErrorFromErrno(errno, ErrnoContext::General, systemPath.c_str());
      return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOfMode(info.st_mode);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_FILE_ATTRIBUTES;
  }
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) noexcept {
  try {
    std::string systemPath;
    if (!ToSystemPath(path, systemPath)) return FALSE;
    struct stat info;
    if (::stat(systemPath.c_str(), &info) != 0) {
      SetLastErrorFromErrno(errno, ErrnoContext::General, systemPath.c_str());
      return FALSE;
    }
    // Drops the file type bits, which chmod does not take, and keeps set-id and sticky bits.
    const mode_t mode = info.st_mode & 07777;
    // Setting read-only clears the write bit for everyone, clearing it restores the owner's alone:
    // 0664 becomes 0444 and then 0644. Other attribute bits are ignored.
    const mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY)
                              ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                              : mode | S_IWUSR;
    // An unchanged mode skips chmod, so the call succeeds even for a user who does not own the
    // file.
    if (wanted != mode && ::chmod(systemPath.c_str(), wanted) != 0) {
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
