// The character set of the user's locale: the one the user's terminal shows
// and the user types in, as setlocale(LC_CTYPE, "") would choose it. Read
// through a locale object of its own: the process's locale is never changed.
#pragma once

#include <string>

namespace win32 {

// The character set (CODESET) of the locale that LC_ALL, LC_CTYPE or LANG
// names, the first of them set and not empty: "UTF-8", "ISO-8859-1",
// "EUC-JP", "GB18030". The C locale's ("ANSI_X3.4-1968") when none is set
// or the named locale is not installed, as setlocale would leave the
// process in "C" then. Empty only when nothing could be read.
std::string LocaleCharsetName() noexcept;

}  // namespace win32
