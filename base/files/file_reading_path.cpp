/*
 * Holds the Win32 handle of one open disk file and turns failing system calls into exceptions that
 * carry the file's location. Every way of opening ends in Open, which closes the old handle,
 * stores the location, gets the new handle, truncates when asked and checks the file type;
 * FailOpen undoes an open that fails halfway. A null handle_ means closed, and Close, Open and
 * FailOpen rely on that. SeekFile and TruncateAt move the handle's file pointer, which all users
 * of the handle share.
 */
#include "base/files/file_reading_path.h"

#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "base/files/windows_path.h"
#include "win32/error_codes.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/kernel_object.h"
#include "win32/last_error.h"

namespace WindowsPlatform {

FileReadingPath::FileReadingPath(const FileLocation& location, bool allowWriters) {
  // During construction this virtual call reaches this class's own version, not an override in a
  // derived class.
  OpenForReading(location, allowWriters);
}

FileReadingPath::~FileReadingPath() {
  try {
    Close();
  } catch (...) {
  }
}

void FileReadingPath::OpenForReading(const FileLocation& location, bool allowWriters) {
  const win32::DWORD share =
      win32::FILE_SHARE_READ | (allowWriters ? win32::FILE_SHARE_WRITE : win32::DWORD{0});
  Open(location, win32::GENERIC_READ, win32::OPEN_EXISTING, share);
}

void FileReadingPath::Open(const FileLocation& location, win32::DWORD access,
                           win32::DWORD disposition, win32::DWORD share, FileCreation creation) {
  // A handle still open would be lost, and with it its share claims.
  Close();
  // Stored before the steps below that can fail, so that their errors name the new file. A failing
  // Close above still names the old one.
  location_ = location;
  const CopiedUString<UTF16> path = ToWindowsPath(location_.TextRange(), kFilePathLimit);
  const auto create = creation == FileCreation::Private ? win32::CreatePrivateFileW
                                                         : win32::CreateFileW;
  const bool createAlways = disposition == win32::CREATE_ALWAYS;
  win32::HANDLE handle =
      create(path.Data(), access, share, nullptr, createAlways ? win32::OPEN_ALWAYS : disposition,
             win32::FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. handle_ is set only after
  // this test, so a null check is enough everywhere else.
  if (handle == win32::INVALID_HANDLE_VALUE) FailOpen(win32::GetLastError());
  handle_ = handle;
  // OPEN_ALWAYS succeeds whether or not the file was there, and only the last error tells the two
  // apart. No other system call may come between the create call and this test.
  if (createAlways && win32::GetLastError() == win32::ERROR_ALREADY_EXISTS) {
    // The existing file is cut to nothing in place; it is never deleted and
    // made anew, so it keeps its identity.
    if (win32::SetFilePointer(handle_, 0, nullptr, win32::FILE_BEGIN) ==
        win32::INVALID_SET_FILE_POINTER) {
      FailOpen(win32::GetLastError());
    }
    if (!win32::SetEndOfFile(handle_)) FailOpen(win32::GetLastError());
  }
  const win32::DWORD type = win32::GetFileType(handle_);
  if (type == win32::FILE_TYPE_DISK) return;
  // An unknown type may be a failed query, so its last error is passed on. A known type such as a
  // pipe has no error code; the 0 leads FailOpen to its permission error.
  FailOpen(type == win32::FILE_TYPE_UNKNOWN ? win32::GetLastError() : win32::DWORD{0});
}

void FileReadingPath::FailOpen(win32::DWORD code) {
  if (handle_ != nullptr) {
    win32::CloseHandle(handle_);
    handle_ = nullptr;
  }
  // Returns for code 0, and then the throw below keeps the promise not to return. The code was
  // read by the caller before CloseHandle ran, so closing cannot overwrite it.
  ThrowError(location_, code);
  throw FilePermissionError(location_, win32::ERROR_ACCESS_DENIED);
}

void FileReadingPath::Close() {
  if (handle_ == nullptr) return;
  win32::HANDLE handle = handle_;
  // Forgotten before the call, so that the object counts as closed even when CloseHandle fails,
  // and the destructor does not close the same handle twice.
  handle_ = nullptr;
  if (!win32::CloseHandle(handle)) ThrowError(location_, win32::GetLastError());
}

std::uint64_t FileReadingPath::Size() const {
  win32::DWORD high = 0;
  // A size whose low half is 0xFFFFFFFF is told apart from a failure by the
  // last error alone.
  win32::SetLastError(0);
  const win32::DWORD low = win32::GetFileSize(handle_, &high);
  if (low == win32::INVALID_FILE_SIZE) {
    const win32::DWORD code = win32::GetLastError();
    if (code != 0) ThrowError(location_, code);
  }
  // For a size of 8589934591 bytes high is 1 and low is 0xFFFFFFFF; with the last error still 0
  // the halves are joined to 0x1FFFFFFFF.
  return (std::uint64_t{high} << 32) | low;
}

void FileReadingPath::ThrowError(const FileLocation& location, win32::DWORD code) {
  ThrowMappedFileError(FileErrorTable::Opening, location, code);
}

FileWritingPath::FileWritingPath(const FileLocation& location, FileCreation creation) {
  OpenForWriting(location, creation);
}

FileWritingPath::~FileWritingPath() = default;

void FileWritingPath::OpenForWriting(const FileLocation& location, FileCreation creation) {
  Close();
  Open(location, win32::GENERIC_READ | win32::GENERIC_WRITE, win32::CREATE_ALWAYS,
       win32::FILE_SHARE_READ, creation);
}

void FileWritingPath::Flush() {
  if (!win32::FlushFileBuffers(Handle())) ThrowError(Location(), win32::GetLastError());
}

void FileWritingPath::TruncateAt(std::uint64_t size) {
  // SetEndOfFile ends the file at the file pointer, so the seek must come first. The pointer stays
  // at `size` afterwards.
  SeekFile(*this, size);
  if (!win32::SetEndOfFile(Handle())) {
    // Qualified because this class's own ThrowError hides the inherited one and would use the
    // Flushing table.
    FileReadingPath::ThrowError(Location(), win32::GetLastError());
  }
}

void FileWritingPath::ThrowError(const FileLocation& location, win32::DWORD code) {
  ThrowMappedFileError(FileErrorTable::Flushing, location, code);
}

void SeekFile(const FileReadingPath& path, std::uint64_t position) {
  // The position travels in two halves: 0x100000005 goes as high 1 and low 5. The casts through
  // DWORD keep the bits of a low half above 0x7FFFFFFF.
  auto high = static_cast<win32::LONG>(static_cast<win32::DWORD>(position >> 32));
  // A valid position may have 0xFFFFFFFF as its low half; only the last
  // error tells it from a failure, so no earlier code may linger there.
  win32::SetLastError(0);
  const win32::DWORD low = win32::SetFilePointer(
      path.Handle(), static_cast<win32::LONG>(static_cast<win32::DWORD>(position)), &high,
      win32::FILE_BEGIN);
  if (low == win32::INVALID_SET_FILE_POINTER && win32::GetLastError() != 0) {
    throw FileSeekError(path.Location(), 0);
  }
}

}  // namespace WindowsPlatform
