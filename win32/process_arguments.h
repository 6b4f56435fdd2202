// The process's command line, split into its arguments: what
// CommandLineToArgvW(GetCommandLineW()) gives on Windows. Here the arguments
// are the bytes the program was started with, which a UTF-8 system takes as
// UTF-8; checking that they are is left to the caller.
#pragma once

#include <string>
#include <vector>

#include "win32/win32_types.h"

namespace win32 {

// Replaces `arguments` with the process's arguments, the program's name
// first; empty arguments are kept. FALSE with the last error when they
// cannot be read (arguments unchanged).
BOOL GetProcessArguments(std::vector<std::string>& arguments) noexcept;

}  // namespace win32
