// Whether a file the program reads or loads from its own folder may be used.
// The program's folder stands for an installation folder, which only an
// administrator writes: a file there (the fallback masthead, the FIPS
// configuration and provider module) is used only when nobody but root or
// the user running the program may have put it there.
#pragma once

#include <string>

namespace WindowsPlatform {

// Judges a file below the folder of the running program file as the
// machine's places are judged (win32/shared_place_ownership.h): the file,
// the folders between it and the program's folder and the program's folder
// itself must belong to root or to the user, and neither group nor others
// may write them; the folders above the program's folder must belong to
// root or to the user, and others may write them only when they are sticky.
// True when the file may be used: it lies elsewhere (or the program's
// folder is unknown), or nothing on the way to it is at fault. False when
// something on the way is at fault and the file is not there: then it
// counts as absent and must not be opened, so that nothing planted after
// this look is read. Throws UnsafeFileError naming the first place at fault
// and why when the file is there, and the file-system error of a look that
// failed.
bool MayUseFileBesideProgram(const std::string& path);

}  // namespace WindowsPlatform
