// The temporary files through which a file is replaced (by a writer, or by a
// move from another file system): each is made beside its target, so that
// one rename puts it in place, hidden, and named in a form that only these
// writers make:
//   "." + the target's name + ".oxl-temp-" + 8 lower-case letters or digits
// (a name over 200 bytes gives the stem "replace" instead). A writer holds
// its temporary file locked (flock) for as long as it lives; one killed
// before its rename leaves the file unlocked, and the next replacement of
// the same target removes it. A file of any other name is never removed,
// whatever it looks like, nor one that is no lone file of the user. Not a
// Win32 function.
#pragma once

#include <string>

namespace win32 {

// True when the entry, a bare name in the target's directory, has the form
// of the target's temporary files. Never for a target whose name is empty or
// over 200 bytes: those share the stem "replace" with every other long name.
bool IsSiblingTemporaryName(const std::string& target, const std::string& entry);

// Makes a new temporary file for the target `name` in the folder open as
// `folder` (a descriptor, O_PATH is enough), opened write-only and
// close-on-exec with the mode under the umask, and locks it as live without
// waiting (when another process holds the lock of the file made, that file
// is given up and another name tried). Every step works in that folder, never
// finding it again by a path. The descriptor, with the file's bare name in
// `temporary`; or -1 with the errno in `error` (`temporary` then holds the
// name last tried).
int CreateSiblingTemporary(int folder, const std::string& name, unsigned mode,
                           std::string& temporary, int& error) noexcept;
// The same for the target at a path in the system's form; `path` gets the
// temporary file's path.
int CreateSiblingTemporary(const std::string& target, unsigned mode, std::string& path,
                           int& error) noexcept;

// Makes a symbolic link with the text `text` under a new temporary name of the
// target at a path in the system's form, so that one rename puts the link in
// place. A link cannot be locked, so RemoveStaleSiblingTemporaries never
// takes one: a move killed between the making and the rename leaves the link.
// 0 with the link's path in `path`, or the errno.
int CreateSiblingTemporaryLink(const std::string& target, const std::string& text,
                               std::string& path) noexcept;

// Removes the temporary files of the target `name` in the folder open as
// `folder` that no live writer holds locked: those whose writer died before
// its rename. Only a regular file of the effective user with one link is
// taken; a second name of another file stays even in the temporary form. A
// concurrent replacement's file is never disturbed; failures are ignored.
void RemoveStaleSiblingTemporaries(int folder, const std::string& name) noexcept;
// The same for the target at a path in the system's form.
void RemoveStaleSiblingTemporaries(const std::string& target) noexcept;

}  // namespace win32
