// Names of registry keys and values: how they compare and how a key path
// splits into names. For the registry's own sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "win32/win32_types.h"

namespace win32 {

inline constexpr std::size_t kMaxRegistryKeyNameLength = 255;
inline constexpr std::size_t kMaxRegistryValueNameLength = 16383;

// The name with every UTF-16 unit of the Basic Multilingual Plane upper-cased
// by the simple Unicode case mapping (surrogates and units whose upper case
// lies outside the plane stay). Two names are the same name when their folded
// forms are equal, and names are ordered by the units of their folded forms.
std::u16string FoldRegistryName(std::u16string_view name);

// Splits a key path at '\' into out (appended to). One trailing '\' is
// ignored; the empty path gives no names. 0, or ERROR_BAD_PATHNAME (161) for
// another empty name, ERROR_INVALID_PARAMETER (87) for a name longer than 255
// units or holding a control character (below U+0020) or an unpaired
// surrogate, which the hive file cannot carry inside a key path.
DWORD SplitRegistryKeyPath(std::u16string_view path, std::vector<std::u16string>& out);

// The length of a NUL-terminated name; a null pointer has length 0.
std::u16string_view RegistryNameView(const WCHAR* name) noexcept;

}  // namespace win32
