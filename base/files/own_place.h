// The check that one of the program's own folders or files, and the folders
// on the way to it, may be trusted before anything is read from it or kept
// there.
#pragma once

#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "base/strings/copied_ustring.h"
#include "win32/place_ownership.h"

namespace WindowsPlatform {

// `above` is the folder below which the program's own folders begin (the
// user's local data folder, a folder OXL_DATADIR names); it and every folder
// on the way to it must belong to the user or to root, and others may write
// them only when they are sticky. Every folder and file from below `above`
// down to `place` must belong to the user, and no one else may write it (by
// its mode or its ACL; a group only when it is the user's alone). What is
// not there yet is not judged. Throws UnsafeFileError naming the first
// folder or file at fault, why and what to do (a loop of links on the way
// is one too), and the file-system error of a look that failed.
void RequireOwnPlace(const FileLocation& place, const FileLocation& above);

// As RequireOwnPlace, for a file the program only reads as trust (a
// certificate, a stored masthead): the file itself may belong to root as
// well, as an administrator's copy does, when no one else may write it.
void RequireTrustedPlace(const FileLocation& place, const FileLocation& above);

// Why a finding is at fault, as UnsafeFileError says it: "owned by user id
// 2000, not by user id 12345 that runs the program", "its group "team" may
// write it (other members: bob)", "user "bob" may write it through its ACL",
// "every user may write it", "other users may read it (mode 0644)";
// followed by "; reached through the link "<link>"" when a link led there.
CopiedUString<UTF8> PlaceFaultReason(const win32::PlaceFinding& finding);

// The refusal of a finding at fault: its place, its reason and what the
// user can do about it; with `elsewhere`, that the program's data can be
// kept in another place (OXL_DATADIR, XDG_DATA_HOME).
UnsafeFileError RefusedPlace(const win32::PlaceFinding& finding, bool elsewhere = false);

}  // namespace WindowsPlatform
