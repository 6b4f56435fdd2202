// Deleting files. Only files are deleted, read-only ones too; a directory is
// refused.
#pragma once

#include "base/files/file_location.h"

namespace WindowsPlatform {

// Deletes the file, clearing its read-only attribute first. A symbolic link
// is deleted itself, dangling or not: it has no read-only attribute, and the
// file it names keeps its own. Throws
// FileNotFoundError for the empty location (code 0), for a path that cannot
// be read (the system's code) and for a directory (code 0, the directory is
// left alone); a failure to clear the attribute or to delete throws the
// error of the file-system table (file_error_mapping.h). A file whose
// deletion then fails may be left writable.
void DeleteFile(const FileLocation& location);

// DeleteFile; throws EmptyFileLocationError for the empty location.
void RemoveFile(const FileLocation& location);

}  // namespace WindowsPlatform
