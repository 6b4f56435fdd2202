// The strict conversions between UTF-8 and UTF-16: invalid input (an unpaired
// surrogate, an ill-formed UTF-8 sequence) throws WindowsCharacterSetResult
// with the Windows error (ERROR_NO_UNICODE_TRANSLATION) and the function's
// name, as does a failed system call; a text longer than INT_MAX units gives
// ERROR_ARITHMETIC_OVERFLOW. Without flags they use WC_ERR_INVALID_CHARS /
// MB_ERR_INVALID_CHARS; with flags 0 invalid input becomes U+FFFD instead.
// An empty input gives an empty string without a system call.
//
// They report through character-set results only, never Windows::Error, so
// that Windows::Error itself converts its texts with them.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "win32/win32_types.h"

CopiedUString<UTF8> TranscodeU16ToU8(const UTextRange<UTF16>& text);
CopiedUString<UTF8> TranscodeU16ToU8(const UTextRange<UTF16>& text, win32::DWORD flags);
CopiedUString<UTF16> TranscodeU8ToU16(const UTextRange<UTF8>& text);
CopiedUString<UTF16> TranscodeU8ToU16(const UTextRange<UTF8>& text, win32::DWORD flags);
