// Turning a path text into the wide, NUL-terminated path of a system call,
// and the small wide-text helpers that go with it. Pure text functions: the
// file system is not asked.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

namespace WindowsPlatform {

// The limit from which a drive or UNC path gets the long-path prefix: every
// path handed to the file system, and directory creation.
inline constexpr std::uint32_t kFilePathLimit = 259;
inline constexpr std::uint32_t kDirectoryPathLimit = 248;

// The path as a NUL-terminated wide text (the terminator is not counted).
// Below `limit` bytes, and for every path without a drive or UNC root, the
// plain conversion. Otherwise, once the UTF-16 form reaches `limit` units,
// '/' becomes '\', and a path with no "." or ".." component gets the prefix
// "\\?\" ("\\?\UNC\server\..." for a UNC path). Throws InvalidFileLocation
// (code ERROR_INVALID_NAME) for a path holding a NUL byte, which a system
// call would silently cut, and WindowsCharacterSetResult for text that is
// not UTF-8.
CopiedUString<UTF16> ToWindowsPath(const UTextRange<UTF8>& path, std::uint32_t limit);

// Strict conversion to UTF-16, NUL-terminated (the terminator not counted).
// Throws WindowsCharacterSetResult for text that is not UTF-8.
CopiedUString<UTF16> MakeWideText(const UTextRange<UTF8>& text);

// Same units; two empty ranges are equal.
bool EqualWideRanges(const UTextRange<UTF16>& a, const UTextRange<UTF16>& b) noexcept;

// Start of the last occurrence of the needle in the haystack, or the
// haystack's end when there is none, either range is empty or the needle is
// longer.
const char16_t* FindLastWideRange(const UTextRange<UTF16>& haystack,
                                  const UTextRange<UTF16>& needle) noexcept;

}  // namespace WindowsPlatform
