// The directory that holds the running program file.
#pragma once

#include "base/files/file_location.h"

namespace WindowsPlatform {

// The parent of the program file's location. Throws Windows::Error when the
// program's path cannot be had.
FileLocation ProgramDirectory();

// The parent of the program file's location in `out`, or false when the
// system does not tell where the program file is (no /proc in a chroot or a
// sandbox: the path is missing or may not be read); then the program's
// folder and what lies in it count as absent. Other failures throw as
// ProgramDirectory does.
bool FindProgramDirectory(FileLocation& out);

}  // namespace WindowsPlatform
