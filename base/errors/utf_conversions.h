// Conversions between UTF-8, UTF-16 and the ANSI code page, as text is handed
// to and taken from the Windows "A" and "W" interfaces.
//
// Every conversion takes a range and returns a new string without a
// terminator; an empty input gives an empty string without a system call. A
// result of up to 64 units lives inside the string, a longer one in a heap
// buffer of exactly its length. The plain conversions replace invalid input
// (malformed UTF-8 and unpaired UTF-16 become U+FFFD, characters the ANSI
// code page lacks its default character) and throw Windows::Error only when
// the system call fails; the strict Transcode forms (utf_transcoding.h, which
// comes with this header) report invalid input as a
// WindowsCharacterSetResult. A text longer than INT_MAX units, which the
// system calls cannot take, is refused with ERROR_ARITHMETIC_OVERFLOW.
#pragma once

#include <string>

#include "base/errors/utf_transcoding.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "win32/win32_types.h"

CopiedUString<UTF16> UTF8ToUTF16(const UTextRange<UTF8>& text);
CopiedUString<UTF8> UTF16ToUTF8(const UTextRange<UTF16>& text);
// `text` holds bytes in the ANSI code page.
CopiedUString<UTF16> AnsiToUTF16(const UTextRange<UTF8>& text);
// The result holds bytes in the ANSI code page.
CopiedUString<UTF8> UTF16ToAnsi(const UTextRange<UTF16>& text);
// ANSI bytes [begin, end) as UTF-8.
CopiedUString<UTF8> AnsiToUTF8(const char* begin, const char* end);
CopiedUString<UTF8> UTF8ToAnsi(const UTextRange<UTF8>& text);
// As UTF8ToAnsi, with a NUL stored after the text (not counted).
CopiedUString<UTF8> UTF8ToAnsiTerminated(const UTextRange<UTF8>& text);
std::string UTF8ToAnsiStdString(const UTextRange<UTF8>& text);

// MultiByteToWideChar / WideCharToMultiByte with the arguments unchanged. A
// source length of 0 returns 0 without a system call; a failed call throws
// Windows::Error with the last error, or returns 0 when that is 0.
int WideCharsFromMultiByte(win32::UINT codePage, win32::DWORD flags, const char* source,
                           int sourceLength, char16_t* destination, int destinationCapacity);
int MultiByteFromWideChars(win32::UINT codePage, win32::DWORD flags, const char16_t* source,
                           int sourceLength, char* destination, int destinationCapacity,
                           const char* defaultChar, win32::BOOL* defaultUsed);
