#include "win32/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "win32/descriptor_io.h"
#include "win32/fault_injection.h"
#include "win32/file_attributes.h"
#include "win32/file_handle.h"
#include "win32/share_modes.h"
#include "win32/system_path.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

constexpr std::size_t kMaxStem = 200;
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkostemp

std::string NameOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

std::string DirectoryPrefix(const std::string& target) {
  const std::string directory = ParentOfSystemPath(target);
  return directory == "/" ? std::string("/") : directory + "/";
}

// The temporary file's name: hidden, beside the target, recognisable by the
// target's name where that is short enough.
std::string TemporaryTemplate(const std::string& target) {
  const std::string name = NameOf(target);
  const std::string stem = name.size() <= kMaxStem ? name : std::string("replace");
  return DirectoryPrefix(target) + "." + stem + "." + std::string(kUniqueLength, 'X');
}

bool IsUniqueSuffix(const char* text) {
  std::size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    const char c = text[length];
    const bool alphanumeric =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric) return false;
  }
  return length == kUniqueLength;
}

// Sets the file's modification time to the real-time clock and notes it
// with the file's identity; the stamp stays empty when that fails.
void StampModificationTime(int fd, ReplacedFileStamp& stamp) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  struct stat info;
  if (::clock_gettime(CLOCK_REALTIME, &times[1]) != 0 || ::futimens(fd, times) != 0 ||
      ::fstat(fd, &info) != 0) {
    stamp = ReplacedFileStamp();
    return;
  }
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.modifiedSeconds = times[1].tv_sec;
  stamp.modifiedNanoseconds = times[1].tv_nsec;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks a new temporary file for as long as its writer lives, which tells
// RemoveStaleTemporaryFiles to leave it alone. True when the name still
// names the locked file; false when a removal took it between its creation
// and the lock (the lock was free then), and it must be made anew.
bool LockAsLive(int fd, const std::string& name) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return true;  // no locks on this file system: nothing removes it either
  }
  struct stat opened;
  struct stat named;
  return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         SameFile(opened, named);
}

// Makes, opens and locks a fresh temporary file after the pattern; the
// descriptor, or -1 with the errno.
int MakeLiveTemporary(const std::string& pattern, std::string& temporary, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return -1;
    }
    temporary.assign(name.data());
    if (LockAsLive(fd, temporary)) return fd;
    ::close(fd);
  }
  error = EEXIST;
  return -1;
}

}  // namespace

BOOL ReplaceWholeFileAtSystemPath(std::string target, const void* data, std::size_t size,
                                  unsigned mode, ReplacedFileStamp* stamp) {
  if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
  while (target.size() > 1 && target.back() == '/') target.pop_back();

  struct stat info;
  if (::lstat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode) || IsReadOnlyFileMode(info.st_mode)) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    const DWORD verdict = CheckShare(
        IdentityOfFile(info), ShareRightsOfAccess(GENERIC_READ | GENERIC_WRITE), FILE_SHARE_READ);
    if (verdict != ERROR_SUCCESS) return Fail(verdict);
  } else if (errno != ENOENT) {
    return FailErrno(errno, ErrnoContext::CreateFile, target.c_str());
  } else {
    const std::string directory = ParentOfSystemPath(target);
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return Fail(ERROR_PATH_NOT_FOUND);
    }
  }

  RemoveStaleTemporaryFiles(target);
  const std::string pattern = TemporaryTemplate(target);
  std::string temporary;
  int error = 0;
  const int fd = MakeLiveTemporary(pattern, temporary, error);
  if (fd < 0) return FailErrno(error, ErrnoContext::CreateFile, pattern.c_str());
  std::size_t written = 0;
  error = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
  if (error == 0) error = WriteFully(fd, data, size, written);
  if (error == 0 && stamp != nullptr) StampModificationTime(fd, *stamp);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0) {
    error = TakeFault(FaultPoint::Rename);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  }
  if (error != 0) ::unlink(temporary.c_str());
  // Closed only now: the lock marks the temporary file as live until its
  // name is gone. The data reached the disk with the fsync.
  ::close(fd);
  if (error != 0) return FailErrno(error, ErrnoContext::CreateFile, target.c_str());
  const int directory =
      ::open(ParentOfSystemPath(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return TRUE;
}

void RemoveStaleTemporaryFiles(const std::string& target) {
  const std::string name = NameOf(target);
  // Longer names share the stem "replace" with other targets.
  if (name.empty() || name.size() > kMaxStem) return;
  const std::string prefix = "." + name + ".";
  const std::string directory = DirectoryPrefix(target);
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0 &&
        IsUniqueSuffix(entry->d_name + prefix.size())) {
      stale.emplace_back(entry->d_name);
    }
  }
  ::closedir(listing);
  for (const std::string& file : stale) {
    // Only a file no live writer holds locked: its writer died before the
    // rename. The name must still be the file that was locked.
    const std::string path = directory + file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        SameFile(opened, named)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

BOOL ReplaceWholeFileW(LPCWSTR path, const void* data, std::size_t size) noexcept {
  return FailOnException(FALSE, [&] {
    if (data == nullptr && size != 0) return Fail(ERROR_INVALID_PARAMETER);
    std::string target;
    if (!ToSystemPath(path, target)) return FALSE;
    return ReplaceWholeFileAtSystemPath(std::move(target), data, size);
  });
}

}  // namespace win32
