// Symbolic links that the program follows itself rather than leaving them to
// the kernel (the chain of a dangling link, to find where a new file goes).
// The kernel's guard against links planted in shared folders
// (fs.protected_symlinks) only covers the links the kernel follows, so the
// program applies the same rule to the ones it reads, whatever that setting
// says, and reads each through a descriptor of the link itself, so that the
// link it checks is the link whose text it follows. Not a Win32 function.
#pragma once

#include <string>

namespace win32 {

// The kernel's rule for following a link: refused when the link lies in a
// sticky, world-writable folder (as /tmp is) and belongs neither to the
// follower nor to the folder's owner; allowed otherwise. The modes and ids
// are those of stat.
bool MayFollowLink(unsigned linkOwner, unsigned folderMode, unsigned folderOwner,
                   unsigned follower) noexcept;

// Looks at the entry `name` of the folder open as `folder` (a descriptor,
// O_PATH is enough) without following it. For a symbolic link, sets `isLink`
// and its text, after MayFollowLink allowed this process's effective user
// to follow it; otherwise (nothing there, or no link) clears `isLink`.
// 0 or the errno: EACCES for a link the rule refuses, ENOENT for a link
// with an empty text (which names nothing), ENAMETOOLONG for a text longer
// than a path may be.
int ReadLinkInFolder(int folder, const std::string& name, bool& isLink, std::string& text);

// The text of the symbolic link at `path` relative to the folder open as
// `at` (readlinkat: "" reads the link a descriptor holds, a path of /proc
// reads the file a descriptor names). 0 or the errno (ENAMETOOLONG for a
// text longer than a path may be).
int ReadLinkText(int at, const char* path, std::string& text);

}  // namespace win32
