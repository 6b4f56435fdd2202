#include "win32/move_file.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "win32/entry_rename.h"
#include "win32/file_attributes.h"
#include "win32/move_across.h"
#include "win32/name_removal.h"
#include "win32/same_file.h"
#include "win32/share_modes.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// Whether two paths reach one directory entry: the same name in the same
// folder, such as a name and the same name seen through a bind mount. Two
// names of one file (hard links) are two entries.
bool SameEntry(const std::string& from, const std::string& to) {
  if (NameOfSystemPath(from) != NameOfSystemPath(to)) return false;
  struct stat fromFolder;
  struct stat toFolder;
  return ::stat(ParentOfSystemPath(from).c_str(), &fromFolder) == 0 &&
         ::stat(ParentOfSystemPath(to).c_str(), &toFolder) == 0 && SameFile(fromFolder, toFolder);
}

// Whether the source is a symbolic link that leads to the target entry
// itself: moved there it would name itself, and the file would be lost.
bool LinkLeadsTo(const std::string& from, const struct stat& source, const struct stat& target) {
  struct stat named;
  return S_ISLNK(source.st_mode) && ::stat(from.c_str(), &named) == 0 && SameFile(named, target);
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
  const bool targetFound = ::lstat(to.c_str(), &target) == 0;
  // Another path to the source's own file: the same entry (nothing to move),
  // or another name of it, which a replacing move leaves as the file's only
  // name. A rename between two names of one file does nothing, and one
  // across two mounts of one file system would copy the file onto itself.
  const bool ontoItself = targetFound && SameFile(target, source);
  if (ontoItself && !replace) return Fail(ERROR_ALREADY_EXISTS);
  if (ontoItself && SameEntry(from, to)) return TRUE;
  if (replace && targetFound) {
    if (S_ISDIR(target.st_mode) || S_ISDIR(source.st_mode) || IsReadOnlyFileMode(target.st_mode) ||
        LinkLeadsTo(from, source, target)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    if (S_ISREG(target.st_mode)) {
      if (const DWORD verdict = CheckDeleteShare(IdentityOfFile(target))) return Fail(verdict);
    }
  }

  // The source's name goes only where the file keeps the target's: another
  // name of it in the file system, not the file mounted alone at a second
  // place, whose data would go with the mount.
  if (ontoItself && (source.st_nlink < 2 || MayBeMountPoint(from) || MayBeMountPoint(to))) {
    return Fail(ERROR_ACCESS_DENIED);
  }

  const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  int error = 0;
  if (ontoItself) {
    error = RemoveNameOfFile(from, source, true);
    if (error == EBUSY) return Fail(ERROR_ACCESS_DENIED);
  } else {
    error = RenameEntry(from, to, replace);
    if (error == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
      error = MoveAcrossFileSystems(from, to, source, replace, writeThrough);
    } else if (error == 0 && writeThrough) {
      SyncDirectoryOf(to);
    }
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
