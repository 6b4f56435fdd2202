// LocalAlloc and LocalFree: the allocator of blocks that system calls hand out
// (FormatMessageW with FORMAT_MESSAGE_ALLOCATE_BUFFER, data protection).
#pragma once

#include <cstddef>

#include "win32/win32_types.h"

namespace win32 {

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Null with ERROR_NOT_ENOUGH_MEMORY when the heap is exhausted.
HLOCAL LocalAlloc(UINT flags, std::size_t bytes) noexcept;
// Returns null on success, as Win32 does. Null is accepted.
HLOCAL LocalFree(HLOCAL block) noexcept;

}  // namespace win32
