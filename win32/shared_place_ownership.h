// Whether a place the machine's users share (the machine's registry hive,
// its lock file and their folders) may be trusted: only root or the user
// running the program may have put what is there. Not a Win32 function.
#pragma once

#include <cstddef>
#include <string>

#include "win32/place_ownership.h"

namespace win32 {

// Judges every existing entry of the absolute path as JudgePlace does, with
// one difference: the entries after the first `above` bytes (the shared
// place's own folders and files) may belong to root as well as to the user
// running the program. The folders above them must belong to the user or to
// root and others may write them only when they are sticky (found with
// `above` set); the shared place's own entries must belong to one of the two
// and no one else may write them, sticky or not: a group only when it is
// root's alone or the user's (GroupIsTheUsersAlone), and no user or group
// the entry's ACL names. 0 with
// finding.fault None when all is well or set to the first fault; the errno
// of a look that failed for another reason than a missing entry.
int JudgeSharedPlace(const std::string& path, std::size_t above, PlaceFinding& finding);

}  // namespace win32
