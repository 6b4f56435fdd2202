// Unique names for temporary files.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// Writes "<directory>/<pre><XXXX>.TMP" into buffer (at least MAX_PATH units),
// where <pre> is up to three units of the prefix and XXXX four upper-case hex
// digits. The directory text is kept as given; '/' is added unless it ends in
// '\' or '/'.
// - unique 0: tries numbers from a random start until a file of that name can
//   be created, creates it empty with mode 0600 (a temporary file is private)
//   and returns the number; ERROR_FILE_EXISTS (80) when all 65535 are taken.
// - unique not 0: only forms the name from its low 16 bits and returns it.
// Failures return 0: a directory that is missing or not a directory is
// ERROR_DIRECTORY (267); a name that would not fit MAX_PATH units with its
// terminator is ERROR_BUFFER_OVERFLOW (111); a prefix holding a separator is
// ERROR_INVALID_NAME (123); null arguments ERROR_INVALID_PARAMETER (87).
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique,
                      LPWSTR tempFileName) noexcept;

}  // namespace win32
