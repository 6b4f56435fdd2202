// The user locale's number format: GetLocaleInfoW/GetLocaleInfoA and
// GetNumberFormatW. The user locale is the process's numeric locale as
// setlocale(LC_NUMERIC, "") would choose it from LC_ALL, LC_NUMERIC and LANG;
// it is read once, through its own locale object (the global C locale is
// never changed). Its texts are read in its own character set (its
// CODESET). A locale that is not installed, or whose texts that character
// set cannot convert, counts as "C".
#pragma once

#include "win32/win32_types.h"

namespace win32 {

using LCID = DWORD;
using LCTYPE = DWORD;

inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;

inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
inline constexpr LCTYPE LOCALE_SGROUPING = 0x00000010;
inline constexpr LCTYPE LOCALE_IDIGITS = 0x00000011;
inline constexpr LCTYPE LOCALE_ILZERO = 0x00000012;
inline constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x00000050;
inline constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x00000051;
inline constexpr LCTYPE LOCALE_INEGNUMBER = 0x00001010;

struct NUMBERFMTW {
  UINT NumDigits;
  UINT LeadingZero;
  UINT Grouping;
  LPWSTR lpDecimalSep;
  LPWSTR lpThousandSep;
  UINT NegativeOrder;
};

// Writes the item with its terminating NUL and returns its length in units
// with the NUL; with size 0 only returns that length. LOCALE_RETURN_NUMBER
// with an I item writes the value as a DWORD (2 units). Failures return 0:
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_FLAGS (an item not listed above),
// ERROR_INVALID_PARAMETER (another locale id, bad sizes).
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) noexcept;
// The same in the ANSI code page (UTF-8); sizes in bytes.
int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int size) noexcept;

// Formats value (digits, at most one ".", an optional leading "-") with the
// given format, or the locale's own when format is null: rounded half away
// from zero or padded to NumDigits decimals, grouped, and signed by
// NegativeOrder. Sizes as for GetLocaleInfoW. ERROR_INVALID_PARAMETER for a
// malformed value or format, ERROR_INVALID_FLAGS for flags with a format
// (without one, only LOCALE_NOUSEROVERRIDE).
int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format,
                     LPWSTR out, int size) noexcept;

// Not Win32: makes the user locale the named one ("en_US.UTF-8", "C"), or
// with null the one the environment names, read again now. False, with the
// user locale unchanged, when the named locale is not installed or its texts
// cannot be read.
bool SetUserLocaleName(const char* name) noexcept;

}  // namespace win32
