// Registry values by UTF-8 key path and value name: each function opens the
// key it needs, closes it before it returns and answers true or false; a
// registry failure (a missing key or value, denied access, another type or
// size) is false and leaves the out-parameters unchanged. Names and texts
// that are not valid UTF-8 throw WindowsCharacterSetResult from the
// conversion; a key path or value name holding a NUL character names no key
// or value and gives false.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "win32/registry.h"

namespace Windows {

// Queries a REG_SZ value into the buffer (null: only the size) of size bytes.
// True when the key opens with KEY_QUERY_VALUE, the query succeeds (the
// buffer is large enough) and the value is REG_SZ; only then does size
// become the value's size in bytes.
bool QueryRegistryStringValue(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                              const UTextRange<UTF8>& valueName, void* buffer, std::uint32_t& size);

// The REG_SZ value's text up to its first NUL unit, converted strictly to
// UTF-8 (WindowsCharacterSetResult for text that is not valid UTF-16).
bool GetRegistryString(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                       const UTextRange<UTF8>& valueName, CopiedUString<UTF8>& out);

// The number of a REG_DWORD value of exactly 4 bytes (REG_DWORD_BIG_ENDIAN
// is not one).
bool GetRegistryDword(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                      const UTextRange<UTF8>& valueName, std::uint32_t& out);

// True when the key exists (it opens with KEY_READ) or has now been created
// with every missing key on its path.
bool EnsureRegistryKey(win32::HKEY root, const UTextRange<UTF8>& keyPath);

// Opens or creates the key (KEY_ALL_ACCESS, so a hive the process may not
// write gives false) and writes the text as a REG_SZ value with its NUL unit.
bool SetRegistryString(win32::HKEY root, const UTextRange<UTF8>& keyPath,
                       const UTextRange<UTF8>& valueName, const UTextRange<UTF8>& value);

}  // namespace Windows
