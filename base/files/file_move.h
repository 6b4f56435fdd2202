// Moving files: once, replacing the target, and retried for a while when
// something holds a file.
//
// A target that is read-only is made writable before it is replaced; a
// read-only source stays read-only at its new place. A symbolic link, moved
// or replaced, is the link itself: the file it names keeps its attributes. A file is never moved
// onto a directory nor a directory onto a file.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "base/files/file_retry.h"

namespace WindowsPlatform {

// MoveFileExW with its flags (move_file.h). Throws FileNotFoundError (from,
// 2) when the source cannot be read (also when it is empty),
// EmptyFileLocationError for an empty target, FileFoundError (to, 0) for an
// existing target without MOVEFILE_REPLACE_EXISTING, DirectoryFoundError
// (the directory's location, 0) between a file and a directory, and
// FileMoveError (from, to, code) when the move fails. A replaced target
// whose move then fails may be left writable.
void MoveFile(const FileLocation& from, const FileLocation& to, std::uint32_t flags);

// MoveFile with MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED, after
// making sure the source is there (FileNotFoundError, code 2).
void MoveFileReplacing(const FileLocation& from, const FileLocation& to);

// MoveFileReplacing; throws EmptyFileLocationError when either location is
// empty.
void MoveFileReplacingChecked(const FileLocation& from, const FileLocation& to);

// MoveFileReplacingChecked, retried under the name "ForceMoveFile" (see
// RetryFileOperation): for up to about ten seconds.
void ForceMoveFile(const FileLocation& from, const FileLocation& to, FileRetryLog& log);

}  // namespace WindowsPlatform
