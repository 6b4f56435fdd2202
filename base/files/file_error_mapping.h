// The five tables that turn the Win32 error code of a failed file operation
// into its FileIOError class, one per family of system calls. They agree on
// most codes and differ on some (38, 32, the lock codes, 80 and 183, the
// seek codes). Code 0 is silent everywhere: the caller goes on as if the
// call had succeeded; a code that no row names is a plain FileIOError.
#pragma once

#include "base/files/file_location.h"
#include "win32/win32_types.h"

namespace WindowsPlatform {

enum class FileErrorTable {
  FileSystem,  // deleting files, creating directories
  Opening,     // opening, truncating, closing and sizing a file
  Flushing,    // flushing a file
  Reading,     // ReadFile
  Writing,     // WriteFile
};

// Returns for the table's silent codes; else throws the mapped class with
// the location and the code.
void ThrowMappedFileError(FileErrorTable table, const FileLocation& location, win32::DWORD code);

// The table of deleting files and creating directories (38 is silent too).
void ThrowFileSystemError(const FileLocation& location, win32::DWORD code);

}  // namespace WindowsPlatform
