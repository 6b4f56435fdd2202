#include "win32/sibling_temporary.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/same_file.h"
#include "win32/scoped_descriptor.h"
#include "win32/system_path.h"

namespace win32 {
namespace {

constexpr std::size_t kMaxStem = 200;
constexpr char kMarker[] = ".oxl-temp-";
constexpr std::size_t kUniqueLength = 8;
constexpr char kUniqueLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string NameOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

std::string DirectoryPrefix(const std::string& target) {
  const std::string directory = ParentOfSystemPath(target);
  return directory == "/" ? std::string("/") : directory + "/";
}

// What every temporary name of the target starts with.
std::string NamePrefix(const std::string& name) {
  return "." + (name.size() <= kMaxStem ? name : std::string("replace")) + kMarker;
}

bool IsUniqueLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A new temporary name for the target's name, bare.
std::string FreshName(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  std::string fresh = NamePrefix(name);
  std::uint64_t bits = random();
  for (std::size_t i = 0; i < kUniqueLength; ++i, bits /= 36) fresh += kUniqueLetters[bits % 36];
  return fresh;
}

// The folder that holds the target at a path, open for the calls below.
int OpenTargetFolder(const std::string& target) {
  return ::open(ParentOfSystemPath(target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Locks a new temporary file for as long as its writer lives, which tells
// RemoveStaleSiblingTemporaries to leave it alone. Never waits: the writer
// holds meanwhile what the exit hook of a control event needs. True when
// the name still names the locked file. False when a removal got there
// first: it took the file between its creation and the lock, or holds the
// lock itself (for as long as it checks the file, or for ever when that
// process is stopped); the file is then given up, its name removed while
// it still names this file, and must be made anew under another name.
bool LockAsLive(int fd, int folder, const std::string& name) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0 && errno != EWOULDBLOCK) {
    return true;  // no locks on this file system: nothing removes it either
  }
  struct stat opened;
  struct stat named;
  const bool stillNamed = ::fstat(fd, &opened) == 0 &&
                          ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                          SameFile(opened, named);
  if (locked == 0) return stillNamed;
  if (stillNamed) ::unlinkat(folder, name.c_str(), 0);
  return false;
}

// Opens a found entry to test its lock: for reading, or for writing when
// its mode allows only that.
int OpenToTest(int folder, const std::string& name) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | kFlags);
  if (fd >= 0 || errno != EACCES) return fd;
  return ::openat(folder, name.c_str(), O_WRONLY | kFlags);
}

// Tells the target's temporary names from others. The prefix depends on the
// target alone, so a sweep makes one matcher and tests every entry with it.
class TemporaryNameMatcher {
 public:
  explicit TemporaryNameMatcher(const std::string& name) {
    // Never for an empty name or one over the limit: those share the stem
    // "replace" with every other long name.
    if (!name.empty() && name.size() <= kMaxStem) prefix_ = NamePrefix(name);
  }

  bool Matches(const char* entry, std::size_t size) const {
    if (prefix_.empty() || size != prefix_.size() + kUniqueLength ||
        prefix_.compare(0, prefix_.size(), entry, prefix_.size()) != 0) {
      return false;
    }
    for (std::size_t i = prefix_.size(); i < size; ++i) {
      if (!IsUniqueLetter(entry[i])) return false;
    }
    return true;
  }

 private:
  std::string prefix_;  // empty when no entry matches
};

// A found file the sweep may take: a regular file of the effective user with
// no other name, so that removing the name removes the file. A second name of
// someone's file, of any form, stays.
bool IsOwnLoneFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

}  // namespace

bool IsSiblingTemporaryName(const std::string& target, const std::string& entry) {
  return TemporaryNameMatcher(NameOf(target)).Matches(entry.data(), entry.size());
}

int CreateSiblingTemporary(int folder, const std::string& name, unsigned mode,
                           std::string& temporary, int& error) noexcept {
  try {
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary = FreshName(name);
      const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode & 07777));
      if (fd < 0) {
        if (errno == EEXIST) continue;
        error = errno;
        return -1;
      }
      if (LockAsLive(fd, folder, temporary)) return fd;
      ::close(fd);
    }
    error = EEXIST;
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  return -1;
}

int CreateSiblingTemporary(const std::string& target, unsigned mode, std::string& path,
                           int& error) noexcept {
  try {
    const ScopedDescriptor folder(OpenTargetFolder(target));
    if (folder.Get() < 0) {
      error = errno;
      return -1;
    }
    std::string temporary;
    const int fd = CreateSiblingTemporary(folder.Get(), NameOf(target), mode, temporary, error);
    path = DirectoryPrefix(target) + temporary;
    return fd;
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
    return -1;
  }
}

int CreateSiblingTemporaryLink(const std::string& target, const std::string& text,
                               std::string& path) noexcept {
  try {
    const ScopedDescriptor folder(OpenTargetFolder(target));
    if (folder.Get() < 0) return errno;
    const std::string name = NameOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string temporary = FreshName(name);
      if (::symlinkat(text.c_str(), folder.Get(), temporary.c_str()) == 0) {
        path = DirectoryPrefix(target) + temporary;
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

void RemoveStaleSiblingTemporaries(int folder, const std::string& name) noexcept {
  try {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
      ::close(listed);
      return;
    }
    const TemporaryNameMatcher matcher(name);
    std::vector<std::string> stale;
    try {
      while (const dirent* entry = ::readdir(listing)) {
        if (matcher.Matches(entry->d_name, std::strlen(entry->d_name))) {
          stale.emplace_back(entry->d_name);
        }
      }
    } catch (...) {
      ::closedir(listing);
      throw;
    }
    ::closedir(listing);
    for (const std::string& file : stale) {
      // Only a lone file of this user that no live writer holds locked: its
      // writer died before the rename. The name must still be the file that
      // was locked.
      const int fd = OpenToTest(folder, file);
      if (fd < 0) continue;
      struct stat opened;
      struct stat named;
      if (::fstat(fd, &opened) == 0 && IsOwnLoneFile(opened) &&
          ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
          ::fstatat(folder, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(opened, named)) {
        ::unlinkat(folder, file.c_str(), 0);
      }
      ::close(fd);
    }
  } catch (const std::bad_alloc&) {
    // Left for the next replacement.
  }
}

void RemoveStaleSiblingTemporaries(const std::string& target) noexcept {
  try {
    const ScopedDescriptor folder(OpenTargetFolder(target));
    if (folder.Get() >= 0) RemoveStaleSiblingTemporaries(folder.Get(), NameOf(target));
  } catch (const std::bad_alloc&) {
    // Left for the next replacement.
  }
}

}  // namespace win32
