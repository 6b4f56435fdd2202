#include "win32/followed_link.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

bool MayFollowLink(unsigned linkOwner, unsigned folderMode, unsigned folderOwner,
                   unsigned follower) noexcept {
  constexpr unsigned kShared = S_ISVTX | S_IWOTH;
  return linkOwner == follower || (folderMode & kShared) != kShared || linkOwner == folderOwner;
}

int ReadLinkInFolder(int folder, const std::string& name, bool& isLink, std::string& text) {
  isLink = false;
  const int link = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (link < 0) return errno == ENOENT ? 0 : errno;
  struct stat linkInfo {};
  struct stat folderInfo {};
  int error = 0;
  if (::fstat(link, &linkInfo) != 0 || ::fstat(folder, &folderInfo) != 0) {
    error = errno;
  } else if (S_ISLNK(linkInfo.st_mode)) {
    if (!MayFollowLink(linkInfo.st_uid, folderInfo.st_mode, folderInfo.st_uid, ::geteuid())) {
      error = EACCES;
    } else {
      // The text of the link this descriptor holds, not of whatever the name
      // shows by now.
      text.assign(PATH_MAX, '\0');
      const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
      if (n < 0) {
        error = errno;
      } else if (n == 0) {
        error = ENOENT;
      } else if (static_cast<std::size_t>(n) == text.size()) {
        error = ENAMETOOLONG;
      } else {
        text.resize(static_cast<std::size_t>(n));
        isLink = true;
      }
    }
  }
  ::close(link);
  return error;
}

}  // namespace win32
