// Enumerating the subkeys of an open registry key, one index at a time.
#pragma once

#include <string>

#include "win32/registry.h"
#include "win32/win32_types.h"

namespace Windows {

// One enumerated subkey.
struct RegistrySubkeyInfo {
  std::u16string name;      // cut at its first NUL
  std::u16string keyClass;  // cut at its first NUL
  win32::FILETIME lastWriteTime{};
};

// The subkey at index: true with out filled; false at ERROR_NO_MORE_ITEMS
// (259), out unchanged. Buffers are sized from RegQueryInfoKeyW's longest
// subkey name and class. Any other failure throws Windows::Error.
bool EnumerateRegistrySubkey(win32::HKEY key, win32::DWORD index, RegistrySubkeyInfo& out);

// The same steps; returns the status (0 with out filled) and never throws
// for a registry failure.
win32::DWORD TryEnumerateRegistrySubkey(win32::HKEY key, win32::DWORD index,
                                        RegistrySubkeyInfo& out);

}  // namespace Windows
