// Writing a whole file in one call.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "base/files/file_reading_path.h"
#include "base/strings/utext_range.h"

namespace WindowsPlatform {

// Replaces the file's contents with the bytes, as one step: the bytes go to
// a new private file (owner read and write only) in the same directory,
// which is flushed to the disk and renamed over the target, so a failure
// part-way leaves the old contents whole and readers never see a part. A
// missing file is created. Refused, with the target untouched and the
// Opening table's class naming the target: a read-only file, a directory,
// anything but a regular file, and a symbolic link (which is neither
// followed nor replaced) all with FilePermissionError, code 5; a missing
// directory with DirectoryNotFoundError; no room with DiskFullError.
void WriteWholeFileBytes(const std::uint8_t* begin, const std::uint8_t* end,
                         const FileLocation& location);

// WriteWholeFileBytes of the text's bytes.
void WriteWholeFile(const UTextRange<UTF8>& data, const FileLocation& location);

// Writes the text's bytes at offset 0 of the open file, then closes it.
void WriteToOpenFile(const UTextRange<UTF8>& data, FileWritingPath& path);

}  // namespace WindowsPlatform
