/*
 * Asks the system for the directory entry of one path and answers later questions from that stored
 * copy. Lookup and the locating constructor both go through Find, the one place that sets found_;
 * the size and kind queries only decode findData_ and do not test found_, so callers check it
 * first.
 */
#include "base/files/file_item.h"

#include "base/files/file_io_error.h"
#include "base/files/windows_path.h"
#include "win32/file_attributes.h"

FileItem::FileItem() noexcept : findData_{} {}

FileItem::FileItem(const FileLocation& location) : findData_{} {
  Find(location);
  // Stored before the check, because RequireFound puts location_ into the error it throws.
  location_ = location;
  RequireFound();
}

bool FileItem::Lookup(const FileLocation& location) {
  location_ = location;
  Find(location_);
  return found_;
}

void FileItem::Find(const FileLocation& location) {
  // Cleared first, so that an empty location or a conversion that throws leaves no earlier success
  // standing.
  found_ = false;
  if (location.IsEmpty()) return;
  const CopiedUString<UTF16> path =
      WindowsPlatform::ToWindowsPath(location.TextRange(), WindowsPlatform::kFilePathLimit);
  // The entry of this one name: a search would read '*' and '?' in it as
  // wildcards and could report another entry.
  found_ = win32::GetFileEntryW(path.Data(), &findData_) != win32::FALSE;
}

void FileItem::RequireFound() const {
  if (!found_) throw FileItemError(location_, 0);
}

std::uint64_t FileItem::Size() const noexcept {
  // Widened before the shift, since a 32-bit value cannot be shifted by 32; high 1 and low 5 give
  // 4294967301.
  return (std::uint64_t{findData_.nFileSizeHigh} << 32) | findData_.nFileSizeLow;
}

bool FileItem::IsDirectory() const noexcept {
  return (findData_.dwFileAttributes & win32::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileItem::IsRegularFile() const noexcept {
  constexpr win32::DWORD kNotRegular = win32::FILE_ATTRIBUTE_DIRECTORY |
                                       win32::FILE_ATTRIBUTE_DEVICE |
                                       win32::FILE_ATTRIBUTE_REPARSE_POINT;
  return (findData_.dwFileAttributes & kNotRegular) == 0;
}
