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
  GroupMayWrite,   // a group not the user's alone may write it: its own group through
                   // its mode (or its ACL), or a group its ACL names (`group`)
  UserMayWrite,    // its ACL lets another user write it (`grantee`)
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
  unsigned group = 0;    // GroupMayWrite: the group that may write it
  bool throughAcl = false;  // GroupMayWrite: a group its ACL names, not its own group
  unsigned grantee = 0;  // UserMayWrite: the user its ACL lets write it
};

// How strictly the program's own entries are judged.
enum class PlaceSecrecy {
  Shared,  // others may read them, no one but the user may write them
  Secret,  // no right at all for group or others (a key and its folders)
  Trust,   // as Shared, but the last entry, a file the program only reads
           // as trust, may belong to root as well
};

// Judges the absolute path entry by entry from the root down, before
// looking into any folder, so that a folder the user may not enter is named
// as what it is: the first `above` bytes of the path name the folders above
// the program's own (the home, XDG folders and the like), which must belong
// to the user or to root and which others may write only when sticky; what
// follows names the program's own folders and files, which must belong to
// the user and which others may not write. Who may write is what the system
// grants: the mode's group and other bits and the entry's access ACL (a
// named user or group, each through its mask). A folder or file may be
// writable by a group only when the group is the user's alone or root's
// alone (GroupIsTheUsersAlone); by a user its ACL names only when that is
// the user or root. Every
// symbolic link on the way must belong to the user or to root (the folder it
// lies in is judged as well, so that no one else can re-point it), and is
// followed: the folders on the way to its target are judged as folders
// above, and its target as what the link stands for, so that a link among
// the program's own folders may lead to a folder of the user's elsewhere.
// With PlaceSecrecy::Secret the program's own entries may give group and
// others no right at all (a group that may write is named as such). With
// PlaceSecrecy::Trust the file the path ends in may belong to root. Root is held to the same rule. In a user namespace
// other than the first, an owner the namespace does not map counts as root
// for the folders above (the system's folders show that owner there). The
// entries not there yet (which the program makes) are not judged. 0 with
// finding.fault None when all is well or set to the first fault; the errno
// when an entry cannot be looked at for another reason than being missing
// (ELOOP for too many links).
int JudgePlace(const std::string& path, std::size_t above, PlaceFinding& finding,
               PlaceSecrecy secrecy = PlaceSecrecy::Shared);

// Whether an errno JudgePlace gave says that the path leads through a loop
// of links (or through more links than the system follows).
bool IsLinkLoop(int error);

// Whether no one but the user (and root, who may write anything) can be a
// member of the group, on positive evidence: it is the user's private group
// or root's (GroupIsPrivateTo). A group the system cannot state that for is
// not. One look-up of the user and one of the group, kept for the process.
bool GroupIsTheUsersAlone(unsigned group, unsigned user);

// Who besides its owner and root the entry at `path` (with the mode and
// group the caller looked up; a link followed when `follow`) lets write it:
// others by the mode, a user its access ACL names, its own group (through
// the ACL's mask when it has one) or a group the ACL names that is not the
// user's alone. With PlaceSecrecy::Secret any right of a group or of
// others is a fault. The first fault, with finding.group or finding.grantee
// set for it; a sticky folder is not excused here.
PlaceFault JudgeAccess(const std::string& path, bool follow, unsigned mode, unsigned group,
                       unsigned user, PlaceSecrecy secrecy, PlaceFinding& finding);

}  // namespace win32
