// The directory that holds the running program file.
#pragma once

#include "base/files/file_location.h"

namespace WindowsPlatform {

// The parent of the program file's location. Throws Windows::Error when the
// program's path cannot be had.
FileLocation ProgramDirectory();

}  // namespace WindowsPlatform
