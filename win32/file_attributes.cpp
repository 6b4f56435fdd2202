/*
 * Derives Win32 attributes from a file's mode and maps the read-only attribute back onto
 * permission bits. Both queries share ReadAttributes and differ only in whether a final symbolic
 * link is followed. Paths are converted first, and exceptions become each function's failure
 * value.
 */
#include "win32/file_attributes.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {

DWORD AttributesOfMode(unsigned mode) noexcept {
  DWORD attributes = 0;
  if (S_ISDIR(mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else if (S_ISLNK(mode)) {
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  } else if (!S_ISREG(mode)) {
    attributes |= FILE_ATTRIBUTE_DEVICE;
  }
  // Applies to directories too, whereas IsReadOnlyFileMode is true only for regular files.
  if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  // NORMAL stands alone: mode 0644 of a regular file gives 0x80, 0444 gives 0x01.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool IsReadOnlyFileMode(unsigned mode) noexcept { return S_ISREG(mode) && (mode & S_IWUSR) == 0; }

namespace {

// The attributes of the path: of the file a symbolic link names (stat), or of
// the entry itself (lstat), where a link has only the reparse-point bit and
// the directory bit of the file it names.
DWORD ReadAttributes(LPCWSTR path, bool followLinks) {
  std::string systemPath;
  if (!ToSystemPath(path, systemPath)) return INVALID_FILE_ATTRIBUTES;
  struct stat info;
  if ((followLinks ? ::stat(systemPath.c_str(), &info) : ::lstat(systemPath.c_str(), &info)) != 0) {
    return FailWithErrno(INVALID_FILE_ATTRIBUTES, errno, ErrnoContext::General,
                         systemPath.c_str());
  }
  // After stat this is always taken, as a followed link never shows as one.
  if (!S_ISLNK(info.st_mode)) return AttributesOfMode(info.st_mode);
  struct stat named;
  // A failed stat means a dangling link, which is no error here: it gives 0x400, a link to a
  // directory 0x410.
  const bool leadsToDirectory = ::stat(systemPath.c_str(), &named) == 0 && S_ISDIR(named.st_mode);
  return FILE_ATTRIBUTE_REPARSE_POINT | (leadsToDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) noexcept {
  return FailOnException(INVALID_FILE_ATTRIBUTES, [&] { return ReadAttributes(path, true); });
}

DWORD GetEntryAttributesW(LPCWSTR path) noexcept {
  return FailOnException(INVALID_FILE_ATTRIBUTES, [&] { return ReadAttributes(path, false); });
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) noexcept {
  return FailOnException(FALSE, [&] {
    std::string systemPath;
    if (!ToSystemPath(path, systemPath)) return FALSE;
    struct stat info;
    if (::stat(systemPath.c_str(), &info) != 0) {
      return FailErrno(errno, ErrnoContext::General, systemPath.c_str());
    }
    // Drops the file type but keeps the set-ID and sticky bits, so chmod does not lose them.
    const mode_t mode = info.st_mode & 07777;
    // Setting read-only turns 0664 into 0444; clearing it gives 0644, since group write is not
    // restored.
    const mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY)
                              ? mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                              : mode | S_IWUSR;
    // An unchanged mode needs no chmod, so the call then succeeds even for a process that does not
    // own the file.
    if (wanted != mode && ::chmod(systemPath.c_str(), wanted) != 0) {
      return FailErrno(errno, ErrnoContext::General, systemPath.c_str());
    }
    return TRUE;
  });
}

}  // namespace win32
