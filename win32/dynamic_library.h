// Loading a shared library while the program runs, as LoadLibrary and
// GetProcAddress do on Windows: a library the program needs only for some
// commands is loaded when one of them first needs it, not at every start.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

using FARPROC = void (*)();

// Loads the library of the file name (the system's search rules apply to a
// name without a '/'), with every symbol bound now and none made visible to
// later loads; a library already loaded is shared. Null with the last error
// ERROR_MOD_NOT_FOUND (126) when it cannot be loaded or no name is given.
// Never unloaded.
HMODULE LoadLibraryA(const char* fileName) noexcept;

// The address of the library's symbol of the name; null with the last error
// ERROR_PROC_NOT_FOUND (127) when the library has none.
FARPROC GetProcAddress(HMODULE module, const char* name) noexcept;

}  // namespace win32
