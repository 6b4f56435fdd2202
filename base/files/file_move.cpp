/*
 * Moves a file or directory and carries the read-only attribute over to the new name. The
 * functions are layers: ForceMoveFile retries MoveFileReplacingChecked, which refuses empty
 * locations and calls MoveFileReplacing, which sets the flags for MoveFile. MoveFile makes its
 * checks before it changes the target.
 */
#include "base/files/file_move.h"

#include "base/files/file_io_error.h"
#include "base/files/windows_path.h"
#include "win32/error_codes.h"
#include "win32/file_attributes.h"
#include "win32/last_error.h"
#include "win32/move_file.h"

namespace WindowsPlatform {

void MoveFile(const FileLocation& from, const FileLocation& to, std::uint32_t flags) {
  // Read while the old name still exists, because the attributes are written to the new name after
  // the move.
  const std::uint32_t fromAttributes = from.Attributes();
  if (fromAttributes == win32::INVALID_FILE_ATTRIBUTES) {
    throw FileNotFoundError(from, win32::ERROR_FILE_NOT_FOUND);
  }
  if (to.IsEmpty()) throw EmptyFileLocationError();
  // Both paths are converted before the target's attributes are touched, so a conversion that
  // throws leaves the disk unchanged.
  const CopiedUString<UTF16> fromPath = ToWindowsPath(from.TextRange(), kFilePathLimit);
  const CopiedUString<UTF16> toPath = ToWindowsPath(to.TextRange(), kFilePathLimit);
  if (to.Attributes() != win32::INVALID_FILE_ATTRIBUTES) {
    if ((flags & win32::MOVEFILE_REPLACE_EXISTING) == 0) throw FileFoundError(to, 0);
    const bool fromIsFile = from.IsFile();
    // The error names whichever side is the directory: the target when the source is a file,
    // otherwise the source.
    if (to.IsFile() != fromIsFile) throw DirectoryFoundError(fromIsFile ? to : from, 0);
    // The entry that the move replaces: a symbolic link, never the file it
    // names, whose read-only attribute is not the link's.
    const std::uint32_t toAttributes = win32::GetEntryAttributesW(toPath.Data());
    if (toAttributes == win32::INVALID_FILE_ATTRIBUTES) {
      throw FileNotFoundError(to, win32::GetLastError());
    }
    if ((toAttributes & win32::FILE_ATTRIBUTE_READONLY) != 0) {
      // Clears the one bit and passes the others back: 0x21 becomes 0x20.
      win32::SetFileAttributesW(toPath.Data(), toAttributes & ~win32::FILE_ATTRIBUTE_READONLY);
    }
  }
  // A moved symbolic link has no read-only attribute of its own to keep.
  const bool keepReadOnly =
      (fromAttributes & win32::FILE_ATTRIBUTE_READONLY) != 0 &&
      (win32::GetEntryAttributesW(fromPath.Data()) & win32::FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  if (!win32::MoveFileExW(fromPath.Data(), toPath.Data(), flags)) {
    throw FileMoveError(from, to, win32::GetLastError());
  }
  if (keepReadOnly) {
    win32::SetFileAttributesW(toPath.Data(), fromAttributes);
  }
}

void MoveFileReplacing(const FileLocation& from, const FileLocation& to) {
  if (from.Attributes() == win32::INVALID_FILE_ATTRIBUTES) {
    throw FileNotFoundError(from, win32::ERROR_FILE_NOT_FOUND);
  }
  MoveFile(from, to, win32::MOVEFILE_REPLACE_EXISTING | win32::MOVEFILE_COPY_ALLOWED);
}

void MoveFileReplacingChecked(const FileLocation& from, const FileLocation& to) {
  // Without this test an empty source would come out of MoveFileReplacing as FileNotFoundError.
  if (from.IsEmpty() || to.IsEmpty()) throw EmptyFileLocationError();
  MoveFileReplacing(from, to);
}

void ForceMoveFile(const FileLocation& from, const FileLocation& to, FileRetryLog& log) {
  // The whole checked move is the unit of retry, so a new attempt reads the attributes afresh.
  RetryFileOperation(MoveFileReplacingChecked, UTextRange<UTF8>("ForceMoveFile"), from, to, log);
}

}  // namespace WindowsPlatform
