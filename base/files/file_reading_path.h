// Open files: a Win32 file handle together with the location it was opened
// from, so that every failure names the path.
//
// FileReadingPath opens an existing disk file for reading; FileWritingPath
// creates a file, or truncates an existing one in place (its identity is
// kept), for reading and writing. Anything but a disk file (a console, a
// pipe, a device) is refused with FilePermissionError, code 5. Failures go
// through the Opening table of file_error_mapping.h, flushing through the
// Flushing table. Neither object is locked: one thread at a time.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "win32/win32_types.h"

namespace WindowsPlatform {

// Who a newly created file is for: a file the user asked for gets the
// platform's usual permissions under the umask; the program's own files
// (caches, trust files, keys) are created readable and writable by the
// owner only.
enum class FileCreation { Ordinary, Private };

class FileReadingPath {
 public:
  // Closed, with no location.
  FileReadingPath() noexcept = default;
  // Opens the file (OpenForReading); when that throws nothing is left open.
  FileReadingPath(const FileLocation& location, bool allowWriters);
  FileReadingPath(const FileReadingPath&) = delete;
  FileReadingPath& operator=(const FileReadingPath&) = delete;
  // Closes the handle; a failing close is ignored here.
  virtual ~FileReadingPath();

  // Opens an existing file for reading, sharing it with readers, and with
  // writers too when allowWriters is set.
  virtual void OpenForReading(const FileLocation& location, bool allowWriters);

  // Closes a handle still open (its failure propagates), then stores the
  // location and opens it with the given access, disposition and share mode. CREATE_ALWAYS opens or creates the file and truncates an
  // existing one in place. Only a disk file is accepted. On failure the
  // object is left closed.
  void Open(const FileLocation& location, win32::DWORD access, win32::DWORD disposition,
            win32::DWORD share, FileCreation creation = FileCreation::Ordinary);

  // Closes the handle when one is open; the object is closed afterwards in
  // any case and can be opened again. The location stays.
  void Close();

  // The file's size in bytes.
  std::uint64_t Size() const;

  bool IsOpen() const noexcept { return handle_ != nullptr; }
  // The location last opened (empty when never opened).
  const FileLocation& Location() const noexcept { return location_; }
  // The open handle, or null.
  win32::HANDLE Handle() const noexcept { return handle_; }

  // The table of opening, truncating, closing and sizing: returns for code
  // 0, else throws the mapped FileIOError with the location and the code.
  static void ThrowError(const FileLocation& location, win32::DWORD code);

 private:
  // Closes the handle, forgets it, and throws the mapped error of the code;
  // when the code is silent, FilePermissionError with code 5.
  [[noreturn]] void FailOpen(win32::DWORD code);

  FileLocation location_;
  win32::HANDLE handle_ = nullptr;
};

class FileWritingPath : public FileReadingPath {
 public:
  // Closed; open it later with OpenForWriting.
  FileWritingPath() noexcept = default;
  // Opens through OpenForWriting.
  explicit FileWritingPath(const FileLocation& location,
                           FileCreation creation = FileCreation::Ordinary);
  ~FileWritingPath() override;

  // Closes an open handle first (its failure propagates), then opens the
  // file for reading and writing, sharing it with readers only: it is
  // created, or truncated to length 0 when it exists.
  void OpenForWriting(const FileLocation& location,
                      FileCreation creation = FileCreation::Ordinary);

  // Writes the file's buffers through to the disk.
  void Flush();

  // Makes the file end at `size` bytes (cutting it or extending it).
  void TruncateAt(std::uint64_t size);

  // The table of flushing: returns for code 0, else throws the mapped
  // FileIOError with the location and the code.
  static void ThrowError(const FileLocation& location, win32::DWORD code);
};

// Moves the handle's file pointer to the absolute position. Throws
// FileSeekError with the location and code 0 when that fails; a position
// whose low half is 0xFFFFFFFF is told apart from a failure by the last
// error, which is cleared before the call.
void SeekFile(const FileReadingPath& path, std::uint64_t position);

}  // namespace WindowsPlatform
