// Directory searches (FindFirstFileW, FindNextFileW, FindClose) and the
// lookup of one entry by its path.
//
// A search whose last path component holds '*' or '?' lists the entries of
// the directory before it that match the component (the rule of
// PathMatchSpecW for one pattern: case-insensitive, "*.*" matches every
// name). "." and ".." come first when they match, as on Windows, except in
// the root directory; the other entries follow in case-insensitive name
// order, read when the search starts. Entries whose names hold '\' or are not
// valid UTF-8 are skipped: no path of this layer could name them. Only the
// last component is a pattern: '*' and '?' are legal in names here, so the
// directory before it is taken as it is written.
//
// A search without wildcards looks up that one entry (symbolic links
// followed) and reports it under its last component. A name that holds '*'
// or '?' is looked up by GetFileEntryW, never by a search, which would let
// another entry answer for it.
//
// No match is ERROR_FILE_NOT_FOUND (2); a missing directory
// ERROR_PATH_NOT_FOUND (3); a path ending in a separator 2.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// What a search reports of an entry. The times are those of the file system
// (creation: the birth time where the file system keeps one, else the
// modification time); cAlternateFileName stays empty.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};

// Starts a search and reports its first entry; INVALID_HANDLE_VALUE on
// failure. The handle is closed with FindClose (CloseHandle refuses it).
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData) noexcept;

// Not a Win32 function: fills the find data of the one entry at the path as
// a search without wildcards reports it, the last component taken as a name
// even when it holds '*' or '?'. FALSE with the codes of a search when
// nothing is there (2; 3 when a directory on the way is missing; 2 for a path
// that ends in a separator).
BOOL GetFileEntryW(LPCWSTR path, WIN32_FIND_DATAW* findData) noexcept;

// Reports the next entry; FALSE with ERROR_NO_MORE_FILES (18) after the last.
// An entry removed since the search started is passed over.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* findData) noexcept;

// Ends a search; FALSE with ERROR_INVALID_HANDLE (6) for a handle that is not
// an open search.
BOOL FindClose(HANDLE search) noexcept;

}  // namespace win32
