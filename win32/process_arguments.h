// The process's command line, split into its arguments: what
// CommandLineToArgvW(GetCommandLineW()) gives on Windows. Here the arguments
// are the bytes the program was started with, which a UTF-8 system takes as
// UTF-8; checking that they are is left to the caller.
#pragma once

#include <string>
#include <vector>

#include "win32/win32_types.h"

namespace win32 {

// Keeps main's arguments (not copied: they live as long as the process) for
// GetProcessArguments where /proc cannot be read. Called once, first in main.
void KeepMainArguments(int argc, char** argv) noexcept;

// Replaces `arguments` with the process's arguments, the program's name
// first; empty arguments are kept. They are read from /proc/self/cmdline,
// else (no /proc mounted, as in a chroot or a sandbox) taken from main's.
// FALSE with the last error when neither can be had (arguments unchanged).
BOOL GetProcessArguments(std::vector<std::string>& arguments) noexcept;

}  // namespace win32
