// The generic access rights, which every kind of object maps to its own: the
// file handles (file_handle.h) to reading, writing and executing the data,
// the share modes (share_modes.h) to the rights that other handles must share.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;

}  // namespace win32
