// FileIOError and its subclasses: every failure of a file or directory
// operation, with the Win32 error code and the path (two for a move).
//
// The user text is one line composed on the first call of `what` or
// `Message` and kept, so the pointers both return stay valid as long as the
// exception:
//   File error "class FileNotFoundError" on "/x" : "Windows Error 0x2%: The system cannot find the file specified."
// The "on" part is left out without a path, an "and" part with the second
// path follows it for a move, and the code part is left out for code 0. The
// paths are shown as EscapeControlCharactersInLine makes them (Path() and
// SecondPath() stay as given), so no path breaks or reorders the line. An
// error that knows why the system's code applies adds that last:
//   ... : "Windows Error 0x5%: Access is denied." : "every user may write it"

#pragma once

#include <memory>

#include "base/files/file_location.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"
#include "win32/win32_types.h"

class FileIOError : public DebuggableException {
 public:
  // The location's text is the path.
  FileIOError(const FileLocation& location, win32::DWORD code);
  // From and to of a move.
  FileIOError(const FileLocation& from, const FileLocation& to, win32::DWORD code);
  // No path.
  explicit FileIOError(win32::DWORD code);
  // The location, the code and why.
  FileIOError(const FileLocation& location, win32::DWORD code, const UTextRange<UTF8>& reason);
  // Same code and paths; the copy composes its own message.
  FileIOError(const FileIOError& other);
  FileIOError& operator=(const FileIOError& other);
  ~FileIOError() override;

  // The message in the ANSI code page; the class name if composing fails.
  const char* what() const noexcept override;
  // The composed message; the class name if composing fails.
  UTextRange<UTF8> Message() const noexcept override;
  OXL_EXCEPTION_TYPE_NAME("FileIOError")

  // The Win32 error code; 0 for none.
  win32::DWORD Code() const noexcept;
  // The path concerned, empty when there is none.
  UTextRange<UTF8> Path() const noexcept;
  // The target of a move, empty otherwise.
  UTextRange<UTF8> SecondPath() const noexcept;
  // Why, beyond the code; empty when the code says all.
  UTextRange<UTF8> Reason() const noexcept;

 private:
  struct Detail;
  // Composes the message and its ANSI form into the detail record unless
  // that was done already; true when they are there.
  bool ComposeMessage() const noexcept;

  std::unique_ptr<Detail> detail_;
};

// CreateDirectoryW failed with any code but ERROR_ALREADY_EXISTS.
class DirectoryCreateFailed : public FileIOError {
 public:
  DirectoryCreateFailed(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  DirectoryCreateFailed(const FileLocation& location, win32::DWORD code,
                        const UTextRange<UTF8>& reason)
      : FileIOError(location, code, reason) {}
  OXL_EXCEPTION_TYPE_NAME("DirectoryCreateFailed")
};

// The folder was made, or found, but the file system will not give it the
// mode (an octal number): "the file system does not set its mode 0700".
DirectoryCreateFailed DirectoryModeRefused(const FileLocation& location, win32::DWORD code,
                                           unsigned mode);

// A move between a file and a directory.
class DirectoryFoundError : public FileIOError {
 public:
  DirectoryFoundError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("DirectoryFoundError")
};

// Path-not-found codes; a location that should be a directory is a file or
// is empty.
class DirectoryNotFoundError : public FileIOError {
 public:
  DirectoryNotFoundError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("DirectoryNotFoundError")
};

// ERROR_HANDLE_DISK_FULL and ERROR_DISK_FULL.
class DiskFullError : public FileIOError {
 public:
  DiskFullError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("DiskFullError")
};

// ERROR_HANDLE_EOF from a read or a write.
class EndOfFileError : public FileIOError {
 public:
  EndOfFileError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("EndOfFileError")
};

// A file stands where none may be.
class FileFoundError : public FileIOError {
 public:
  FileFoundError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("FileFoundError")
};

// A directory entry was used although the lookup found nothing.
class FileItemError : public FileIOError {
 public:
  FileItemError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("FileItemError")
};

// Lock codes.
class FileLockError : public FileIOError {
 public:
  FileLockError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("FileLockError")
};

// File-not-found codes; a missing source of a move or delete.
class FileNotFoundError : public FileIOError {
 public:
  FileNotFoundError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("FileNotFoundError")
};

// Access codes; an opened handle that is not a disk file (code 5).
class FilePermissionError : public FileIOError {
 public:
  FilePermissionError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("FilePermissionError")
};

// One of the program's own folders or files, or a folder on the way to them,
// that another user owns or others may write (ERROR_ACCESS_DENIED): the
// program keeps nothing there and reads nothing from it. The reason says
// whose it is or who may write it; the remedy, when there is one, what the
// user can do about it ("take write from its group (chmod g-w)").
class UnsafeFileError : public FileIOError {
 public:
  UnsafeFileError(const FileLocation& location, const UTextRange<UTF8>& reason,
                  const UTextRange<UTF8>& remedy = UTextRange<UTF8>());
  OXL_EXCEPTION_TYPE_NAME("UnsafeFileError")

  UTextRange<UTF8> Remedy() const noexcept { return remedy_.Text(); }

 private:
  CopiedUString<UTF8> remedy_;
};

// A failed seek (code 0) or seek codes.
class FileSeekError : public FileIOError {
 public:
  FileSeekError(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("FileSeekError")
};

// The parent of a text without separators (code 0); a path that no system
// call can take.
class InvalidFileLocation : public FileIOError {
 public:
  InvalidFileLocation(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("InvalidFileLocation")
};

// The parent of a root (code 0).
class RootHasNoParent : public FileIOError {
 public:
  RootHasNoParent(const FileLocation& location, win32::DWORD code) : FileIOError(location, code) {}
  OXL_EXCEPTION_TYPE_NAME("RootHasNoParent")
};

// CreateDirectoryW answered ERROR_ALREADY_EXISTS: the directory is there.
class DirectoryExists : public FileIOError {
 public:
  DirectoryExists() : FileIOError(0) {}
  OXL_EXCEPTION_TYPE_NAME("DirectoryExists")
};

// An operation was given the empty location.
class EmptyFileLocationError : public FileIOError {
 public:
  EmptyFileLocationError() : FileIOError(0) {}
  OXL_EXCEPTION_TYPE_NAME("EmptyFileLocationError")
};

// MoveFileExW failed.
class FileMoveError : public FileIOError {
 public:
  FileMoveError(const FileLocation& from, const FileLocation& to, win32::DWORD code)
      : FileIOError(from, to, code) {}
  OXL_EXCEPTION_TYPE_NAME("FileMoveError")
};

// The attributes of a location were needed but cannot be read.
class InvalidFileAttrs : public FileIOError {
 public:
  explicit InvalidFileAttrs(win32::DWORD code) : FileIOError(code) {}
  OXL_EXCEPTION_TYPE_NAME("InvalidFileAttrs")
};
