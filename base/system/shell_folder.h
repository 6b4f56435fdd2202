// The user's special folders (CSIDL numbers of shell_folder.h in the win32
// layer): here the local application-data folder is $XDG_DATA_HOME, else
// ~/.local/share.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"

namespace Windows {

// Stores the folder's path in `location`, without a trailing separator; a
// folder that does not exist yet is given all the same. Throws
// Windows::Error with the HRESULT when the system cannot name the folder.
void GetSpecialFolder(FileLocation& location, std::int32_t csidl);

}  // namespace Windows
