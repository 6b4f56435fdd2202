// FormatMessageW for system error codes, from an English message table.
#pragma once

#include <functional>

#include "win32/win32_types.h"

namespace win32 {

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// Writes the system text of messageId, ending in CR LF as Windows' texts do,
// and returns its length in units without the terminating NUL. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really a WCHAR** that receives a
// LocalAlloc block of at least size units. Only system messages exist: a code
// without a text gives 0 and ERROR_MR_MID_NOT_FOUND (317); a buffer too small
// gives 0 and ERROR_INSUFFICIENT_BUFFER. Inserts are never expanded. A line
// width in the low byte other than 0 is ignored.
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, void* arguments) noexcept;

// The same in the ANSI code page (UTF-8 here), counted in bytes; with
// FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really a char** that receives a
// LocalAlloc block.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     char* buffer, DWORD size, void* arguments) noexcept;

// The English system text of code without the trailing CR LF, or null.
const WCHAR* SystemMessageText(DWORD code) noexcept;

// Not Win32: a test seam. While a hook is set, FormatMessageW and
// FormatMessageA call it with the message identifier before they look the
// text up; a text it returns (NUL-terminated, without CR LF, kept alive by
// its owner) is used instead of the table's, null means the table's. Sets
// the process-wide hook (an empty function removes it) and returns the
// previous one.
using FormatMessageHook = std::function<const WCHAR*(DWORD messageId)>;
FormatMessageHook SetFormatMessageHook(FormatMessageHook hook);

}  // namespace win32
