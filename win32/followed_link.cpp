/*
 * Reads a symbolic link relative to an open folder, but only if the owners and the folder's mode
 * allow following it. The entry is opened once, and its type, owner and text all come from that
 * descriptor, so a rename in between cannot mix two entries.
 */
#include "win32/followed_link.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

bool MayFollowLink(unsigned linkOwner, unsigned folderMode, unsigned folderOwner,
                   unsigned follower) noexcept {
  // Both bits must be set for the owners to matter: 01777 & 01002 is 01002, but 0777 gives only
  // 0002 and the link is followed.
  constexpr unsigned kShared = S_ISVTX | S_IWOTH;
  return linkOwner == follower || (folderMode & kShared) != kShared || linkOwner == folderOwner;
}

namespace {

// ReadLinkInFolder for the entry open as `entry` in `folder`.
int ReadOpenEntry(int folder, int entry, bool& isLink, std::string& text) {
  struct stat entryInfo {};
  struct stat folderInfo {};
  if (::fstat(entry, &entryInfo) != 0 || ::fstat(folder, &folderInfo) != 0) return errno;
  if (!S_ISLNK(entryInfo.st_mode)) return 0;
  if (!MayFollowLink(entryInfo.st_uid, folderInfo.st_mode, folderInfo.st_uid, ::geteuid())) {
    return EACCES;
  }
  // The text of the link this descriptor holds, not of whatever the name
  // shows by now.
  if (const int error = ReadLinkText(entry, "", text)) return error;
  if (text.empty()) return ENOENT;
  isLink = true;
  return 0;
}

}  // namespace

int ReadLinkInFolder(int folder, const std::string& name, bool& isLink, std::string& text) {
  isLink = false;
  const int entry = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  // A missing name returns 0 with isLink false, just as an entry that is no link does.
  if (entry < 0) return errno == ENOENT ? 0 : errno;
  const int error = ReadOpenEntry(folder, entry, isLink, text);
  ::close(entry);
  return error;
}

int ReadLinkText(int at, const char* path, std::string& text) {
  text.assign(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(at, path, text.data(), text.size());
  if (n < 0) return errno;
  // readlinkat cuts long text silently, so a full buffer may be incomplete and is refused.
  if (static_cast<std::size_t>(n) == text.size()) return ENAMETOOLONG;
  text.resize(static_cast<std::size_t>(n));
  return 0;
}

}  // namespace win32
