#include "win32/move_across.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/descriptor_io.h"
#include "win32/entry_rename.h"
#include "win32/followed_link.h"
#include "win32/name_removal.h"
#include "win32/same_file.h"
#include "win32/scoped_descriptor.h"
#include "win32/sibling_temporary.h"

namespace win32 {
namespace {

constexpr mode_t kSetIdBits = S_ISUID | S_ISGID;

// Renames the entry made at `temporary` over the target, or removes it.
int PlaceTemporary(const std::string& temporary, const std::string& to, bool replace,
                   bool writeThrough) {
  if (const int error = RenameEntry(temporary, to, replace)) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (writeThrough) SyncDirectoryOf(to);
  return 0;
}

int MoveLinkAcross(const std::string& from, const std::string& to, const struct stat& source,
                   bool replace, bool writeThrough) {
  std::string text;
  if (const int error = ReadLinkText(AT_FDCWD, from.c_str(), text)) return error;
  std::string temporary;
  if (const int error = CreateSiblingTemporaryLink(to, text, temporary)) return error;
  if (::fchownat(AT_FDCWD, temporary.c_str(), source.st_uid, source.st_gid,
                 AT_SYMLINK_NOFOLLOW) != 0) {
    // Ignored, as cp -p does: where the mover may not give the link to its
    // owner, it stays the mover's.
  }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  ::utimensat(AT_FDCWD, temporary.c_str(), times, AT_SYMLINK_NOFOLLOW);
  if (const int error = PlaceTemporary(temporary, to, replace, writeThrough)) return error;
  return RemoveNameOfFile(from, source, false);
}

// Gives the placed copy the source's owner and group (failures ignored, as cp
// -p does), then the set-id bits, which a change of owner clears and which
// are kept only when the owner is.
void KeepOwner(int copy, const struct stat& source) {
  if (::fchown(copy, source.st_uid, source.st_gid) == 0 && (source.st_mode & kSetIdBits) != 0) {
    ::fchmod(copy, source.st_mode & 07777);
  }
}

int CopyFileAcross(const std::string& from, const std::string& to, const struct stat& source,
                   bool replace, bool writeThrough) {
  // Never a blocking open: should a FIFO have taken the file's place since
  // its lstat, it is opened without waiting for a writer and then refused.
  const ScopedDescriptor input(
      ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (input.Get() < 0) return errno;
  struct stat info;
  if (::fstat(input.Get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode) || !SameFile(info, source)) return EXDEV;

  RemoveStaleSiblingTemporaries(to);
  std::string temporary;
  int error = 0;
  // The temporary file stays the mover's own, and so one that the sweep
  // takes, until it is in place.
  ScopedDescriptor copy(CreateSiblingTemporary(to, 0600, temporary, error));
  if (copy.Get() < 0) return error;
  error = CopyData(input.Get(), copy.Get());
  // The set-id bits wait for the owner: never a set-id file of the mover's.
  if (error == 0 && ::fchmod(copy.Get(), info.st_mode & 07777 & ~kSetIdBits) != 0) error = errno;
  if (error == 0) {
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(copy.Get(), times);
  }
  if (error == 0 && writeThrough && ::fsync(copy.Get()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error;
  }
  if ((error = PlaceTemporary(temporary, to, replace, writeThrough)) != 0) return error;
  KeepOwner(copy.Get(), info);
  // A late write error that the close reports keeps the source.
  if (::close(copy.Release()) != 0) return errno;
  return RemoveNameOfFile(from, source, false);
}

}  // namespace

int MoveAcrossFileSystems(const std::string& from, const std::string& to,
                          const struct stat& source, bool replace, bool writeThrough) {
  if (S_ISLNK(source.st_mode)) return MoveLinkAcross(from, to, source, replace, writeThrough);
  if (!S_ISREG(source.st_mode)) return EXDEV;
  return CopyFileAcross(from, to, source, replace, writeThrough);
}

}  // namespace win32
