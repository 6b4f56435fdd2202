// Basic Win32 types of the substitute layer. WCHAR is char16_t: Windows wide
// text is UTF-16 whatever the size of wchar_t.
#pragma once

#include <cstdint>

namespace win32 {

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = int;
using UINT = unsigned int;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using HRESULT = std::int32_t;
using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using HANDLE = void*;
using HMODULE = void*;
using HLOCAL = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

// The standard access right to delete an object, a file or a registry key
// alike (winnt.h defines it once for both).
inline constexpr DWORD DELETE = 0x00010000;

// The classic path limit in units, terminator included.
inline constexpr DWORD MAX_PATH = 260;

// A time in 100-nanosecond intervals since 1601-01-01 UTC, split in two halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// A calendar date and time of day, field by field; wDayOfWeek counts from
// Sunday (0). Time-zone rules use the same record with wYear 0 and wDay the
// occurrence of the weekday in the month (5: the last one).
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// A signed 64-bit value, also seen as its two 32-bit halves.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

}  // namespace win32
