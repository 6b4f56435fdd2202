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
  Owner,           // owned by another user (for a folder above, by neither the user nor root)
  GroupMayWrite,   // an own folder or file that its group may write
  OthersMayWrite,  // others may write it (a folder above: and it is not sticky)
};

struct PlaceFinding {
  PlaceFault fault = PlaceFault::None;
  std::string path;      // the entry at fault (as the system resolved it)
  unsigned owner = 0;    // its owner's user id
  unsigned user = 0;     // the user id the program runs as
  bool above = false;    // judged as a folder above the program's own
};

// Judges every existing entry of the absolute path, from the root down,
// after resolving symbolic links: the first `above` bytes of the path name
// the folders above the program's own (the home, XDG folders and the like),
// which must belong to the user or to root and which others may write only
// when sticky; what follows names the program's own folders and files,
// which must belong to the user and which neither group nor others may
// write. Root is held to the same rule. In a user namespace other than the
// first, an owner the namespace does not map counts as root for the folders
// above (the system's folders show that owner there). The entries not there yet (which the
// program makes) are not judged. 0 with finding.fault None when all is well
// or set to the first fault; the errno when an entry cannot be looked at
// for another reason than being missing.
int JudgePlace(const std::string& path, std::size_t above, PlaceFinding& finding);

}  // namespace win32
