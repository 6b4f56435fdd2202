// Whether the folders and files on the way to one of the program's own
// places may be trusted, as ssh and GnuPG judge a home: a folder or file
// that another user owns, or that others may write, could have been put
// there, or be replaced, by someone else. Not a Win32 function.
#pragma once

#include <string>

namespace win32 {

// What is wrong with an entry.
enum class PlaceFault {
  None,
  Owner,           // owned by another user (for a folder above or a link, by neither the
                   // user nor root)
  GroupMayWrite,   // its group, which has members besides the user, may write it
  OthersMayWrite,  // others may write it (a folder above: and it is not sticky)
  OthersMayRead,   // a secret place that group or others may read or search
};

struct PlaceFinding {
  PlaceFault fault = PlaceFault::None;
  std::string path;      // the entry at fault (as the system resolved it)
  unsigned owner = 0;    // its owner's user id
  unsigned user = 0;     // the user id the program runs as
  unsigned mode = 0;     // its permission bits
  bool above = false;    // judged as a folder above the program's own (or as a link)
  std::string link;      // the last symbolic link followed on the way to it; empty when none
};

// How strictly the program's own entries are judged.
enum class PlaceSecrecy {
  Shared,  // others may read them, no one but the user may write them
  Secret,  // no right at all for group or others (a key and its folders)
};

// Judges the absolute path entry by entry from the root down, before
// looking into any folder, so that a folder the user may not enter is named
// as what it is: the first `above` bytes of the path name the folders above
// the program's own (the home, XDG folders and the like), which must belong
// to the user or to root and which others may write only when sticky; what
// follows names the program's own folders and files, which must belong to
// the user and which others may not write. A folder or file may be writable
// by its group only when that group is the user's alone (no member but the
// user and root, as a private group of Debian's usergroups is). Every
// symbolic link on the way must belong to the user or to root (the folder it
// lies in is judged as well, so that no one else can re-point it), and is
// followed: the folders on the way to its target are judged as folders
// above, and its target as what the link stands for, so that a link among
// the program's own folders may lead to a folder of the user's elsewhere.
// With PlaceSecrecy::Secret the program's own entries may give group and
// others no right at all. Root is held to the same rule. In a user namespace
// other than the first, an owner the namespace does not map counts as root
// for the folders above (the system's folders show that owner there). The
// entries not there yet (which the program makes) are not judged. 0 with
// finding.fault None when all is well or set to the first fault; the errno
// when an entry cannot be looked at for another reason than being missing
// (ELOOP for too many links).
int JudgePlace(const std::string& path, std::size_t above, PlaceFinding& finding,
               PlaceSecrecy secrecy = PlaceSecrecy::Shared);

// Whether no one but the user (and root, who may write anything) is a
// member of the group: it lists no other member, and it is no other user's
// primary group. A group the system does not know has no members.
bool GroupIsTheUsersAlone(unsigned group, unsigned user);

}  // namespace win32
