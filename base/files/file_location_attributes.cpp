// The attribute queries of FileLocation.
#include "base/files/file_location.h"

#include "base/files/file_io_error.h"
#include "base/files/windows_path.h"
#include "win32/file_attributes.h"

// Nothing is cached: each call asks the system again, so two calls in a row can differ when the
// file changes in between.
std::uint32_t FileLocation::Attributes() const {
  if (IsEmpty()) return win32::INVALID_FILE_ATTRIBUTES;
  const CopiedUString<UTF16> path =
      WindowsPlatform::ToWindowsPath(TextRange(), WindowsPlatform::kFilePathLimit);
  return win32::GetFileAttributesW(path.Data());
}

bool FileLocation::Exists() const { return Attributes() != win32::INVALID_FILE_ATTRIBUTES; }

bool FileLocation::IsDirectory() const {
  // One reading serves both tests. The failure value must be ruled out first, because it has all
  // bits set and would pass as a directory.
  const std::uint32_t attributes = Attributes();
  if (attributes == win32::INVALID_FILE_ATTRIBUTES) throw InvalidFileAttrs(0);
  return (attributes & win32::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileLocation::IsFile() const {
  const std::uint32_t attributes = Attributes();
  if (attributes == win32::INVALID_FILE_ATTRIBUTES) throw InvalidFileAttrs(0);
  return (attributes & win32::FILE_ATTRIBUTE_DIRECTORY) == 0;
}
