// Code-page conversions between multi-byte text and UTF-16. The ANSI code
// page of this system is UTF-8, so every code page these functions accept
// (CP_ACP, CP_OEMCP, CP_THREAD_ACP, CP_UTF8) converts UTF-8.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_COMPOSITE = 0x00000002;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

inline constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
inline constexpr DWORD WC_DISCARDNS = 0x00000010;
inline constexpr DWORD WC_SEPCHARS = 0x00000020;
inline constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// The ANSI and OEM code pages: 65001.
UINT GetACP() noexcept;
UINT GetOEMCP() noexcept;

// Converts multiByteLength bytes (-1: up to and including the NUL) into at
// most wideCapacity units; with wideCapacity 0 returns the units needed. An
// ill-formed sequence becomes U+FFFD per maximal subpart, or with
// MB_ERR_INVALID_CHARS fails with ERROR_NO_UNICODE_TRANSLATION. Failures
// return 0: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS (flags other than
// 0 and MB_ERR_INVALID_CHARS), ERROR_INVALID_PARAMETER (a null or empty
// source, negative sizes, an unknown code page, overlapping buffers).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* multiByte, int multiByteLength,
                        LPWSTR wide, int wideCapacity) noexcept;

// The reverse: a lone surrogate becomes U+FFFD (EF BF BD), or with
// WC_ERR_INVALID_CHARS fails with ERROR_NO_UNICODE_TRANSLATION. The default
// character arguments must be null for UTF-8 (else ERROR_INVALID_PARAMETER).
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, char* multiByte,
                        int multiByteCapacity, const char* defaultChar,
                        BOOL* usedDefaultChar) noexcept;

}  // namespace win32
