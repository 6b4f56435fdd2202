// FileItem: what a lookup of one path found: whether anything is there, the
// directory entry the system reported for it (attributes, size, times, name)
// and the location looked up. It holds no handle; copies are independent.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "win32/find_files.h"

class FileItem {
 public:
  // Not found, with zeroed entry data and the empty location.
  FileItem() noexcept;
  // Looks the location up and requires it to be found: throws FileItemError
  // (the location, code 0) when nothing is there.
  explicit FileItem(const FileLocation& location);

  FileItem(const FileItem&) = default;
  FileItem(FileItem&&) noexcept = default;
  FileItem& operator=(const FileItem&) = default;
  FileItem& operator=(FileItem&&) noexcept = default;

  // Stores the location and looks it up; returns whether it was found.
  bool Lookup(const FileLocation& location);
  // Looks the location up and fills the entry data as a directory search
  // reports it; the stored location is not changed. The name is taken
  // literally: '*' and '?' are name characters here, not wildcards. The
  // empty location is not found, without a system call.
  void Find(const FileLocation& location);
  // Throws FileItemError (the location, code 0) unless the last lookup found
  // something.
  void RequireFound() const;

  bool IsFound() const noexcept { return found_; }
  // The entry as the system reported it; meaningful only when found.
  const win32::WIN32_FIND_DATAW& FindData() const noexcept { return findData_; }
  const FileLocation& Location() const noexcept { return location_; }

  // The size from the entry data, nFileSizeHigh:nFileSizeLow.
  std::uint64_t Size() const noexcept;
  // Whether the entry data has FILE_ATTRIBUTE_DIRECTORY.
  bool IsDirectory() const noexcept;
  // Whether the entry is a regular file: none of FILE_ATTRIBUTE_DIRECTORY,
  // FILE_ATTRIBUTE_DEVICE (a FIFO, socket or device, whose opening may block)
  // and FILE_ATTRIBUTE_REPARSE_POINT (a symbolic link that leads nowhere).
  bool IsRegularFile() const noexcept;

 private:
  friend class DirectoryScan;

  bool found_ = false;
  win32::WIN32_FIND_DATAW findData_;
  FileLocation location_;
};
