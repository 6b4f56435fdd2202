// Thread-local storage slots: one pointer per thread and slot, null on every
// thread until that thread sets it.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;

// A new slot; TLS_OUT_OF_INDEXES with ERROR_NOT_ENOUGH_MEMORY when none is left.
DWORD TlsAlloc() noexcept;
// Frees the slot; a later TlsAlloc that hands out the same index starts with
// null on every thread. FALSE with ERROR_INVALID_PARAMETER for an index that
// is not allocated.
BOOL TlsFree(DWORD index) noexcept;
// The calling thread's value. On success the last error is set to
// ERROR_SUCCESS, so that a null value can be told from a failure (null with
// ERROR_INVALID_PARAMETER for an index that is not allocated).
void* TlsGetValue(DWORD index) noexcept;
BOOL TlsSetValue(DWORD index, void* value) noexcept;

}  // namespace win32
