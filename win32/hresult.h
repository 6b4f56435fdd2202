// HRESULT values of the substitute layer. FormatMessageW knows the text of
// each (a Win32 code wrapped in facility 7 has the text of that code).
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

constexpr bool SUCCEEDED(HRESULT result) noexcept { return result >= 0; }
constexpr bool FAILED(HRESULT result) noexcept { return result < 0; }

// A Win32 error code as an HRESULT of facility 7; 0 stays S_OK.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD code) noexcept {
  return static_cast<HRESULT>(code == 0 ? 0 : ((code & 0x0000FFFFu) | (7u << 16) | 0x80000000u));
}

}  // namespace win32
