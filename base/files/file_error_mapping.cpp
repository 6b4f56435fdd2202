/*
 * Classifies Win32 error codes by a table lookup and throws the matching exception. Lookup finds
 * the row that lists the code and picks the column of the calling operation's table;
 * ThrowMappedFileError turns the result into a throw, or into a plain return for Silent. Callers
 * must therefore be ready to continue after the call.
 */
#include "base/files/file_error_mapping.h"

#include <cstddef>
#include <initializer_list>

#include "base/files/file_io_error.h"

namespace WindowsPlatform {
namespace {

// What a code becomes in one table.
enum class Mapped : unsigned char {
  Silent,
  Plain,
  EndOfFile,
  FileNotFound,
  DirectoryNotFound,
  Permission,
  FileFound,
  Lock,
  Seek,
  DiskFull,
};

// Must equal the number of FileErrorTable enumerators, because their values index the columns. A
// column left out of a row would be zero, which is Silent, and would swallow the error.
constexpr std::size_t kTables = 5;

// One row: its codes and the class in each table, in the order of
// FileErrorTable (file system, opening, flushing, reading, writing).
struct Row {
  std::initializer_list<win32::DWORD> codes;
  Mapped mapped[kTables];
};

using enum Mapped;

// Code 38 shows the use of columns: column 0 (file system) gives Silent, column 3 (reading) gives
// EndOfFile. Keep each code in one row, as the first match wins.
const Row kRows[] = {
    {{0}, {Silent, Silent, Silent, Silent, Silent}},
    {{38}, {Silent, Plain, Plain, EndOfFile, EndOfFile}},
    {{2, 6, 18, 107}, {FileNotFound, FileNotFound, FileNotFound, Plain, Plain}},
    {{3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267},
     {DirectoryNotFound, DirectoryNotFound, DirectoryNotFound, Plain, Plain}},
    {{5, 12, 19, 29, 54, 58, 64, 65, 71, 82, 86, 170, 999},
     {Permission, Permission, Permission, Permission, Plain}},
    {{80, 183}, {Permission, Permission, FileFound, Permission, Plain}},
    {{32}, {Plain, Plain, Plain, Permission, Permission}},
    {{33, 108, 167}, {Lock, Lock, Lock, Lock, Permission}},
    {{24, 25, 27, 30, 131, 132}, {Seek, Plain, Plain, Seek, Seek}},
    {{39, 112}, {DiskFull, DiskFull, DiskFull, Plain, DiskFull}},
};

Mapped Lookup(FileErrorTable table, win32::DWORD code) noexcept {
  for (const Row& row : kRows) {
    for (win32::DWORD listed : row.codes) {
      if (listed == code) return row.mapped[static_cast<std::size_t>(table)];
    }
  }
  return Plain;
}

}  // namespace

void ThrowMappedFileError(FileErrorTable table, const FileLocation& location, win32::DWORD code) {
  switch (Lookup(table, code)) {
    case Silent: return;
    case Plain: throw FileIOError(location, code);
    case EndOfFile: throw EndOfFileError(location, code);
    case FileNotFound: throw FileNotFoundError(location, code);
    case DirectoryNotFound: throw DirectoryNotFoundError(location, code);
    case Permission: throw FilePermissionError(location, code);
    case FileFound: throw FileFoundError(location, code);
    case Lock: throw FileLockError(location, code);
    case Seek: throw FileSeekError(location, code);
    case DiskFull: throw DiskFullError(location, code);
  }
  // Reached only for a value outside the enumerators, since the switch covers all of them.
  throw FileIOError(location, code);
}

void ThrowFileSystemError(const FileLocation& location, win32::DWORD code) {
  ThrowMappedFileError(FileErrorTable::FileSystem, location, code);
}

}  // namespace WindowsPlatform
