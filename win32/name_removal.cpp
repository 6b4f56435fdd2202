/*
 * Removes a name in steps, because unlink cannot be made to depend on which file the name holds.
 * The entry is renamed to a random hidden name, compared there by lstat, and then unlinked or
 * renamed back. The mount check stands apart: it compares the mount ids of an entry and its
 * folder.
 */
#include "win32/name_removal.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "win32/entry_rename.h"
#include "win32/fault_injection.h"
#include "win32/same_file.h"
#include "win32/system_path.h"

namespace win32 {
namespace {

// Keeps the hidden name within the usual limit of 255 bytes: a dot, at most 200 bytes of name, 10
// of marker and 16 digits make 227.
constexpr std::size_t kMaxStem = 200;

// A new hidden name beside the path's entry, for the entry on its way out.
std::string HiddenNameBeside(const std::string& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::string name = NameOfSystemPath(path);
  const std::string folder = ParentOfSystemPath(path);
  char unique[17];
  std::snprintf(unique, sizeof unique, "%016llx", static_cast<unsigned long long>(random()));
  return (folder == "/" ? "" : folder) + "/." +
         (name.size() <= kMaxStem ? name : std::string("remove")) + ".oxl-gone-" + unique;
}

bool MountIdOf(const std::string& path, std::uint64_t& id) {
  struct statx info;
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID,
              &info) != 0 ||
      (info.stx_mask & STATX_MNT_ID) == 0) {
    return false;
  }
  id = info.stx_mnt_id;
  return true;
}

}  // namespace

int RemoveNameOfFile(const std::string& path, const struct stat& file, bool keepsAnotherName) {
  RunFaultAction(FaultPoint::SourceRemoval);
  std::string hidden;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    hidden = HiddenNameBeside(path);
    error = RenameWithoutReplacing(path, hidden);
  }
  // A name that is already gone needs no removal, so it counts as success.
  if (error != 0) return error == ENOENT ? 0 : error;

  struct stat now;
  const bool meant = ::lstat(hidden.c_str(), &now) == 0 && SameFile(now, file);
  // The link count includes the hidden name itself: 2 means another name remains, 1 that this is
  // the last.
  if (meant && (!keepsAnotherName || now.st_nlink > 1)) {
    if (::unlink(hidden.c_str()) == 0) return 0;
    error = errno;
  } else {
    error = meant ? EBUSY : 0;
  }
  RenameWithoutReplacing(hidden, path);
  return error;
}

bool MayBeMountPoint(const std::string& path) {
  std::uint64_t entry = 0;
  std::uint64_t folder = 0;
  return !MountIdOf(path, entry) || !MountIdOf(ParentOfSystemPath(path), folder) ||
         entry != folder;
}

}  // namespace win32
