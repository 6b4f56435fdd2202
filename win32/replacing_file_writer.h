// Writing a file that belongs to the user rather than to the program (an
// output file the user named, a module's configuration file): the new
// contents go to a temporary file beside the target and replace it in one
// rename on Commit, so that a failure part-way leaves the old file whole;
// a control event that ends the process (Ctrl+C, Ctrl+\, SIGTERM, SIGHUP)
// removes the temporary file as a failure does, and the handling of those
// events is in place before the temporary file exists. The temporary files
// are those of sibling_temporary.h: a new write first removes the ones that
// writers of the same target left when they were killed (SIGKILL).
// Unlike ReplaceWholeFileW (atomic_file.h), which is for the program's own
// private files, this writer follows a symbolic link to the file it names (to
// an existing file the kernel follows it, under its guard against a link
// planted in a shared folder, which covers a link that ends a path; every
// link of a dangling chain, which the writer reads itself, is held to the same
// rule, see followed_link.h; links used as folders on the way are followed by
// the kernel, which guards none of them), gives the new file the old one's
// mode (a new file gets the usual mode under the umask) and writes a target
// that is not a regular file (a device, a pipe) in place, as well as one named
// through /proc (such as /dev/stdout), which stands for an open file; one of
// this process's own descriptors open for writing is written through, at
// the offset the program's other writes to it share. Not a Win32 function.
#pragma once

#include <cstddef>
#include <string>

#include "win32/scoped_descriptor.h"
#include "win32/win32_types.h"

namespace win32 {

class ReplacingFileWriter {
 public:
  ReplacingFileWriter() noexcept = default;
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;
  // Abandons what was not committed.
  ~ReplacingFileWriter();

  // Starts writing the file at the path. The kernel resolves the symbolic links
  // to an existing file (with fs.protected_symlinks it refuses a link planted
  // in a sticky world-writable folder by another user that ends the path: 5).
  // A dangling link's chain is followed here to the missing file at its end,
  // each link read through a descriptor of its own and refused (5) by that
  // same rule whatever the setting says; nothing is made there before Commit's
  // rename, so an abandoned write never removes a file that another process
  // made there meanwhile. An existing regular file is replaced: the temporary
  // file is made beside it, in the folder where the kernel found it, with its
  // mode; a missing one is made with mode 0666 under the umask; anything else
  // that exists is opened for writing in place (a directory refuses, 5), and
  // a regular file that the path names as one of this process's descriptors
  // open for writing (/dev/stdout, /dev/fd/N) is written through a copy of
  // that descriptor, so that its writes and the process's own writes to the
  // descriptor land in the order made, whatever the descriptor was opened
  // with (truncating or appending). The
  // folder where the new file goes is held open from the moment it is found:
  // the temporary file, the removal of stale ones and the rename all work
  // through it, so a folder removed meanwhile fails the write (3) and no
  // other folder is ever found in its place; a file removed after the kernel
  // found it is written anew under its name. FALSE with
  // the last error when the path is refused (the path errors of the layer), the
  // directory is missing (3), the target is read-only for this process (5) or
  // the file cannot be made. A writer already open is abandoned first.
  BOOL Open(LPCWSTR path) noexcept;
  // The same for a path in the system's form (UTF-8, '/' separators).
  BOOL OpenAtSystemPath(const std::string& path) noexcept;

  // Appends the bytes. The write fault hook (fault_injection.h) applies.
  // FALSE with the last error (112 for a full disk); the writer stays open
  // and should be abandoned.
  BOOL Write(const void* data, std::size_t size) noexcept;

  // Closes the temporary file and renames it over the target (the rename
  // fault hook applies); in place, closes. The data is not flushed to the
  // disk: it reaches it as any written file's does.
  // FALSE with the last error, the temporary file removed and the target
  // untouched. Afterwards the writer is closed either way.
  BOOL Commit() noexcept;

  // Closes the writer and removes the temporary file; the target keeps its
  // old contents (a target written in place keeps what was written).
  void Abandon() noexcept;

  bool IsOpen() const noexcept { return fd_ >= 0; }
  // True when the target is written in place, not replaced.
  bool WritesInPlace() const noexcept { return inPlace_; }

 private:
  // Opens for a path at which the kernel found nothing: a new file there or
  // at the end of the dangling chain that starts there.
  BOOL OpenWhereNothingIs(const std::string& path);
  // Makes the temporary file beside the target `name` in the folder, whose
  // descriptor the writer takes; with `exists`, in the mode.
  BOOL StartReplacing(int folder, std::string name, bool exists, unsigned mode);

  int fd_ = -1;
  bool inPlace_ = false;
  ScopedDescriptor folder_;  // where the target and its temporary file are
  std::string name_;         // the target's name in that folder
  std::string temporary_;    // the temporary file's name in that folder
};

}  // namespace win32
