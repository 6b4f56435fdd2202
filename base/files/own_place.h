// The check that one of the program's own folders or files, and the folders
// on the way to it, may be trusted before anything is read from it or kept
// there.
#pragma once

#include "base/files/file_location.h"
#include "base/strings/copied_ustring.h"
#include "win32/place_ownership.h"

namespace WindowsPlatform {

// `above` is the folder below which the program's own folders begin (the
// user's local data folder, a folder OXL_DATADIR names); it and every folder
// on the way to it must belong to the user or to root, and others may write
// them only when they are sticky. Every folder and file from below `above`
// down to `place` must belong to the user, and neither group nor others may
// write it. What is not there yet is not judged. Throws UnsafeFileError
// naming the first folder or file at fault and why, and the file-system
// error of a look that failed.
void RequireOwnPlace(const FileLocation& place, const FileLocation& above);

// Why a finding is at fault, as UnsafeFileError says it: "owned by user id
// 2000, not by user id 12345 that runs the program", "its group may write
// it", "every user may write it", "other users may read it (mode 0644)";
// followed by "; reached through the link "<link>"" when a link led there.
CopiedUString<UTF8> PlaceFaultReason(const win32::PlaceFinding& finding);

}  // namespace WindowsPlatform
