/*
 * Deletes one file in three steps on the same wide path: read the entry's attributes, clear
 * read-only if set, delete. RemoveFile differs only in the exception for an empty location.
 */
#include "base/files/file_deletion.h"

#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "base/files/windows_path.h"
#include "win32/file_attributes.h"
#include "win32/file_system.h"
#include "win32/last_error.h"

namespace WindowsPlatform {

void DeleteFile(const FileLocation& location) {
  if (location.IsEmpty()) throw FileNotFoundError(location, 0);
  const CopiedUString<UTF16> path = ToWindowsPath(location.TextRange(), kFilePathLimit);
  // The entry itself: a symbolic link is deleted, never the file it names,
  // whose read-only attribute is not the link's.
  const win32::DWORD attributes = win32::GetEntryAttributesW(path.Data());
  if (attributes == win32::INVALID_FILE_ATTRIBUTES) {
    throw FileNotFoundError(location, win32::GetLastError());
  }
  if ((attributes & win32::FILE_ATTRIBUTE_DIRECTORY) != 0) throw FileNotFoundError(location, 0);
  // Windows refuses to delete a read-only file. Only that bit is dropped: attributes 0x21 become
  // 0x20.
  if ((attributes & win32::FILE_ATTRIBUTE_READONLY) != 0 &&
      !win32::SetFileAttributesW(path.Data(), attributes & ~win32::FILE_ATTRIBUTE_READONLY)) {
    // Returns for codes 0 and 38, and the deletion below is then still tried.
    ThrowFileSystemError(location, win32::GetLastError());
  }
  if (!win32::DeleteFileW(path.Data())) ThrowFileSystemError(location, win32::GetLastError());
}

void RemoveFile(const FileLocation& location) {
  if (location.IsEmpty()) throw EmptyFileLocationError();
  DeleteFile(location);
}

}  // namespace WindowsPlatform
