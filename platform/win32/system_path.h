// The wide paths the layer receives, turned into the UTF-8 paths of the system
// calls, and the name conversions the file functions share.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/win32_types.h"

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

// Strict conversions between UTF-16 and UTF-8: false for an unpaired surrogate,
// an invalid sequence, or when memory runs out.
bool WideToUtf8(std::u16string_view text, std::string& out) noexcept;
bool Utf8ToWide(std::string_view text, std::u16string& out) noexcept;

// The directory part of a system path: "." for a bare name, "/" for a name
// directly under the root. Trailing slashes of the path are ignored.
std::string ParentOfSystemPath(const std::string& path);

}  // namespace win32
