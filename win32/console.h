// The console as this platform has it: code pages emulated at 65001 (the
// terminal's encoding is UTF-8), console control events made from the
// signals SIGINT (CTRL_C_EVENT), SIGQUIT (CTRL_BREAK_EVENT, the terminal's
// Ctrl+\), SIGHUP (CTRL_CLOSE_EVENT) and SIGTERM (CTRL_SHUTDOWN_EVENT), and
// no console font to report.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

using SHORT = std::int16_t;
using ULONG = std::uint32_t;

// The code pages start at 65001; a set code page is remembered and reported
// back (0 is refused with ERROR_INVALID_PARAMETER). Text is UTF-8 whatever
// they say.
UINT GetConsoleCP() noexcept;
UINT GetConsoleOutputCP() noexcept;
BOOL SetConsoleCP(UINT codePage) noexcept;
BOOL SetConsoleOutputCP(UINT codePage) noexcept;

inline constexpr DWORD CTRL_C_EVENT = 0;
inline constexpr DWORD CTRL_BREAK_EVENT = 1;
inline constexpr DWORD CTRL_CLOSE_EVENT = 2;
inline constexpr DWORD CTRL_LOGOFF_EVENT = 5;
inline constexpr DWORD CTRL_SHUTDOWN_EVENT = 6;

using PHANDLER_ROUTINE = BOOL (*)(DWORD controlType);

// Adds (add TRUE) or removes a handler. On an event the handlers run on a
// thread of their own, the last added first, until one returns TRUE. When
// none does, or the event is neither CTRL_C_EVENT nor CTRL_BREAK_EVENT, the
// process then ends as the signal ends it by default. A null handler with
// add TRUE makes the process ignore CTRL_C_EVENT, with FALSE undoes that. Removing a handler that was
// not added gives ERROR_INVALID_PARAMETER. A signal the process was started
// with ignored (as the shell does for background jobs) stays ignored.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) noexcept;

// For the layer's own use, not a Win32 function: the hook runs, on the
// handlers' thread, when a control event is about to end the process (after
// the handlers, none of which took it), before the process ends. It must
// not wait for the program's other threads. Catches the signals as adding
// a handler does; FALSE with the last error when that fails.
BOOL AddControlExitHook(void (*hook)()) noexcept;

struct COORD {
  SHORT X;
  SHORT Y;
};

inline constexpr UINT TMPF_FIXED_PITCH = 0x01;
inline constexpr UINT TMPF_VECTOR = 0x02;
inline constexpr UINT TMPF_TRUETYPE = 0x04;
inline constexpr UINT TMPF_DEVICE = 0x08;

struct CONSOLE_FONT_INFOEX {
  ULONG cbSize;
  DWORD nFont;
  COORD dwFontSize;
  UINT FontFamily;
  UINT FontWeight;
  WCHAR FaceName[32];
};

// A terminal has no font to ask about: always FALSE with ERROR_NOT_SUPPORTED.
BOOL GetCurrentConsoleFontEx(HANDLE output, BOOL maximumWindow,
                             CONSOLE_FONT_INFOEX* font) noexcept;

}  // namespace win32
