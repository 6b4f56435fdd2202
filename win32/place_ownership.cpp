#include "win32/place_ownership.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {
namespace {

// The text of a small file of the system (at most 255 bytes).
bool ReadSmallFile(const char* path, std::string& out) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[256];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0) return false;
  out.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

// The path's components, each as the prefix of the path that ends with it.
std::vector<std::string> Prefixes(const std::string& path) {
  std::vector<std::string> prefixes;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t start = path.find_first_not_of('/', at);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(path.find('/', start), path.size());
    prefixes.push_back(path.substr(0, end));
    at = end;
  }
  return prefixes;
}

// The id that stands for every owner that the process's user namespace does
// not map (the kernel's overflow id), when the process runs in a user
// namespace other than the first; else -1. There the system's own folders
// (those of root outside) show that owner.
uid_t UnmappedOwner() {
  std::string map;
  if (!ReadSmallFile("/proc/self/uid_map", map)) return static_cast<uid_t>(-1);
  // The first namespace maps every id to itself.
  unsigned long inside = 1, outside = 1, count = 0;
  if (std::sscanf(map.c_str(), "%lu %lu %lu", &inside, &outside, &count) == 3 && inside == 0 &&
      outside == 0 && count == 4294967295ul) {
    return static_cast<uid_t>(-1);
  }
  std::string overflow;
  unsigned long id = 65534;
  if (ReadSmallFile("/proc/sys/kernel/overflowuid", overflow)) {
    std::sscanf(overflow.c_str(), "%lu", &id);
  }
  return static_cast<uid_t>(id);
}

PlaceFault Judge(const struct stat& info, bool above, uid_t user, uid_t unmapped) {
  if (above) {
    // An owner the namespace does not map counts as root does: a folder of
    // the system seen from a user namespace of the user's own.
    const bool system = info.st_uid == 0 || info.st_uid == unmapped;
    if (info.st_uid != user && !system) return PlaceFault::Owner;
    // The system's temporary folder: everyone writes there, but only the
    // owner of an entry may remove or rename it.
    const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    if ((info.st_mode & S_IWOTH) != 0 && !sticky) return PlaceFault::OthersMayWrite;
    return PlaceFault::None;
  }
  if (info.st_uid != user) return PlaceFault::Owner;
  if ((info.st_mode & S_IWOTH) != 0) return PlaceFault::OthersMayWrite;
  if ((info.st_mode & S_IWGRP) != 0) return PlaceFault::GroupMayWrite;
  return PlaceFault::None;
}

}  // namespace

int JudgePlace(const std::string& path, std::size_t above, PlaceFinding& finding) {
  finding = PlaceFinding();
  const uid_t user = ::geteuid();
  finding.user = user;
  // The deepest entry that is there, and how many of the program's own
  // entries it holds.
  const std::vector<std::string> prefixes = Prefixes(path);
  std::size_t existing = prefixes.size();
  struct stat info;
  while (existing > 0 && ::stat(prefixes[existing - 1].c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return errno;
    --existing;
  }
  std::size_t own = 0;
  for (std::size_t i = 0; i < existing; ++i) {
    if (prefixes[i].size() > above) ++own;
  }
  std::string resolved = "/";
  if (existing > 0) {
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(prefixes[existing - 1].c_str(), nullptr), &std::free);
    if (real == nullptr) return errno;
    resolved = real.get();
  }
  // The root, then every component of the resolved path: the last `own`
  // are the program's own.
  // The namespace a process runs in never changes: looked up once.
  static const uid_t unmapped = UnmappedOwner();
  std::vector<std::string> entries = Prefixes(resolved);
  entries.insert(entries.begin(), "/");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (::lstat(entries[i].c_str(), &info) != 0) return errno;
    const bool isAbove = i + own < entries.size();
    const PlaceFault fault = Judge(info, isAbove, user, unmapped);
    if (fault != PlaceFault::None) {
      finding.fault = fault;
      finding.path = entries[i];
      finding.owner = info.st_uid;
      finding.above = isAbove;
      return 0;
    }
  }
  return 0;
}

}  // namespace win32
