#include "base/files/file_item.h"

#include "base/files/file_io_error.h"
#include "base/files/windows_path.h"
#include "win32/file_attributes.h"

FileItem::FileItem() noexcept : findData_{} {}

FileItem::FileItem(const FileLocation& location) : findData_{} {
  Find(location);
  location_ = location;
  RequireFound();
}

bool FileItem::Lookup(const FileLocation& location) {
  location_ = location;
  Find(location_);
  return found_;
}

void FileItem::Find(const FileLocation& location) {
  found_ = false;
  if (location.IsEmpty()) return;
  const CopiedUString<UTF16> path =
      WindowsPlatform::ToWindowsPath(location.TextRange(), WindowsPlatform::kFilePathLimit);
  const win32::HANDLE search = win32::FindFirstFileW(path.Data(), &findData_);
  if (search == win32::INVALID_HANDLE_VALUE) return;
  win32::FindClose(search);
  found_ = true;
}

void FileItem::RequireFound() const {
  if (!found_) throw FileItemError(location_, 0);
}

std::uint64_t FileItem::Size() const noexcept {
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
