// The input mode of a console: GetConsoleMode and SetConsoleMode over a
// terminal's termios settings. A handle that is not a terminal is not a
// console (ERROR_INVALID_HANDLE, as Windows answers for a file or pipe).
//
// The first change the process makes to a terminal's settings saves them as
// they were; they are put back when a console control event ends the
// process (Ctrl+C, SIGTERM, hang-up) and at exit, so that a prompt that turned
// echo off never leaves the terminal silent.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// ISIG: Ctrl+C is a control event, not input.
inline constexpr DWORD ENABLE_PROCESSED_INPUT = 0x0001;
// ICANON: reads return whole lines.
inline constexpr DWORD ENABLE_LINE_INPUT = 0x0002;
// ECHO: typed characters are shown.
inline constexpr DWORD ENABLE_ECHO_INPUT = 0x0004;

// The three bits above as the terminal's settings have them.
BOOL GetConsoleMode(HANDLE console, DWORD* mode) noexcept;
// Sets the three bits; other bits are ignored. Typed-ahead input is kept.
BOOL SetConsoleMode(HANDLE console, DWORD mode) noexcept;

}  // namespace win32
