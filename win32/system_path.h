// The wide paths the layer receives, turned into the UTF-8 paths of the system
// calls.
#pragma once

#include <string>

#include "win32/win32_types.h"

namespace win32 {

// Converts a NUL-terminated wide path into the path handed to the system: a
// leading \\?\ is dropped, every '\' becomes '/', and the text is converted to
// UTF-8. Refused with false and the last error set:
// - a null pointer: ERROR_INVALID_PARAMETER (87);
// - the empty path and drive-letter forms (C:\x, C:x, \\?\C:\x):
//   ERROR_PATH_NOT_FOUND (3): there are no drives here;
// - UNC forms (two leading separators of which at least one is '\', including
//   \\?\UNC\ and \\.\): ERROR_BAD_NETPATH (53). Two forward slashes are an
//   ordinary absolute path on this platform and are accepted;
// - text that is not valid UTF-16 (an unpaired surrogate): ERROR_INVALID_NAME (123).
bool ToSystemPath(LPCWSTR path, std::string& out) noexcept;

// The directory part of a system path: "." for a bare name, "/" for a name
// directly under the root. Trailing slashes of the path are ignored.
std::string ParentOfSystemPath(const std::string& path);

// The last part of a system path, trailing slashes ignored as by
// ParentOfSystemPath: "/" for the root.
std::string NameOfSystemPath(const std::string& path);

}  // namespace win32
