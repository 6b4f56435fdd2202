// Environment variables of the process, as UTF-16 text. The environment
// holds UTF-8 bytes; a byte that is not part of a well-formed UTF-8 sequence
// reads as the lone surrogate U+DC00 + byte, so the text is not valid UTF-16
// and strict conversions refuse it. Names are case-sensitive, as they are on
// this platform.
#pragma once

#include <mutex>
#include <string>

#include "win32/win32_types.h"

namespace win32 {

// The lock that every read and write of the environment by the libraries
// holds, so that one write is made at a time and a read comes before or
// after it. Held also around the C library calls that read a variable
// themselves (tzset reads TZ). Reads made without it, as those inside other
// libraries are, are safe all the same: a write through this layer never
// frees an array of variables or a variable's text (see environment.cpp).
std::mutex& EnvironmentLock();

// The variable's bytes, copied out under the lock; false when it is not set.
bool ReadEnvironmentVariable(const char* name, std::string& out);

// With room for the value and its NUL: writes both and returns the value's
// length in units. Otherwise (also with size 0 or a null buffer) returns the
// size needed, with the NUL, and writes nothing. 0 with
// ERROR_ENVVAR_NOT_FOUND when the variable is not set; a variable set to the
// empty text gives 0 and leaves the last error alone.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) noexcept;

// Sets the variable, or removes it when value is null (removing one that is
// not set succeeds). The C library's getenv sees the change at once. ERROR_INVALID_PARAMETER for an empty name or one with
// "="; ERROR_NO_UNICODE_TRANSLATION for text that is not valid UTF-16.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) noexcept;

}  // namespace win32
