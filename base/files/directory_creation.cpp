#include "base/files/directory_creation.h"

#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "base/files/file_item.h"
#include "base/files/windows_path.h"
#include "win32/error_codes.h"
#include "win32/file_attributes.h"
#include "win32/file_system.h"
#include "win32/last_error.h"

namespace WindowsPlatform {
namespace {

// CreateDirectoryW with the security's meaning on this platform; the last
// error tells why it failed.
bool MakeDirectory(const FileLocation& location, const SecurityAttributesRef& security) {
  const CopiedUString<UTF16> path = ToWindowsPath(location.TextRange(), kDirectoryPathLimit);
  if (security.IsOwnerOnly()) return win32::CreatePrivateDirectoryW(path.Data()) != win32::FALSE;
  return win32::CreateDirectoryW(path.Data(), security.Get()) != win32::FALSE;
}

// The failure of making a directory with the security's meaning: a mode
// the file system will not set for one of the program's own folders is
// said as that; any other code goes through the file-system table, or
// becomes DirectoryCreateFailed when `table` is false.
[[noreturn]] void ThrowCreationFailure(const FileLocation& location,
                                       const SecurityAttributesRef& security, win32::DWORD code,
                                       bool table) {
  if (security.IsOwnerOnly() && code == win32::ERROR_NOT_SUPPORTED) {
    throw DirectoryModeRefused(location, code, 0700);
  }
  if (table) ThrowFileSystemError(location, code);
  throw DirectoryCreateFailed(location, code);
}

}  // namespace

void CreateDirectory(const FileLocation& location, const SecurityAttributesRef& security) {
  if (MakeDirectory(location, security)) return;
  const win32::DWORD code = win32::GetLastError();
  if (code == win32::ERROR_ALREADY_EXISTS) throw DirectoryExists();
  ThrowCreationFailure(location, security, code, false);
}

void CreateNewDirectory(const FileLocation& location, const SecurityAttributesRef& security) {
  if (location.IsEmpty()) throw EmptyFileLocationError();
  CreateDirectory(location, security);
}

void EnsureDirectory(const FileLocation& location, const SecurityAttributesRef& security) {
  if (location.IsEmpty()) throw DirectoryNotFoundError(location, 0);
  std::uint32_t attributes = location.Attributes();
  if (attributes == win32::INVALID_FILE_ATTRIBUTES) {
    if (MakeDirectory(location, security)) return;
    const win32::DWORD code = win32::GetLastError();
    if (code != win32::ERROR_ALREADY_EXISTS) ThrowCreationFailure(location, security, code, true);
    // Something appeared between the look and the creation: another thread
    // or process made the directory (or put a file there) meanwhile.
    attributes = location.Attributes();
    if (attributes == win32::INVALID_FILE_ATTRIBUTES) {
      ThrowFileSystemError(location, code);
      return;
    }
  }
  if ((attributes & win32::FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw DirectoryNotFoundError(location, 0);
  }
}

void EnsureDirectoryChecked(const FileLocation& location, const SecurityAttributesRef& security) {
  if (location.IsEmpty()) throw EmptyFileLocationError();
  EnsureDirectory(location, security);
}

void CreateDirectoryTree(const FileLocation& location, const SecurityAttributesRef& security) {
  FileItem item;
  if (item.Lookup(location)) {
    // The system's reason: a file is no folder to make folders in.
    if (!item.IsDirectory()) throw FileFoundError(location, win32::ERROR_DIRECTORY);
    return;
  }
  if (!location.IsRoot()) {
    FileLocation parent;
    location.ParentInto(parent);
    CreateDirectoryTree(parent, security);
  }
  EnsureDirectory(location, security);
}

}  // namespace WindowsPlatform
