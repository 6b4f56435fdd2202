// The path of a module file: the running program's own, for a null module.
#pragma once

#include "base/strings/copied_ustring.h"
#include "win32/win32_types.h"

namespace Windows {

// Stores the full path of the module's file in `path`, however long it is.
// Throws Windows::Error with the system's code when the system cannot give
// it (another module than the program here), also ERROR_INSUFFICIENT_BUFFER
// (122) for a path of 32768 units or more, longer than any Windows path.
void GetModuleFileName(CopiedUString<UTF8>& path, win32::HMODULE module);

}  // namespace Windows
