#include "win32/place_ownership.h"

#include "win32/access_acl.h"
#include "win32/private_group.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {
namespace {

// The most links a path may lead through, as the kernel allows.
constexpr int kMostLinks = 40;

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

constexpr unsigned kWrite = 2;

// Whether a user its ACL names adds no one: the user, or root, who may
// write anything anyway.
bool Harmless(unsigned member, uid_t user) { return member == user || member == 0; }

PlaceFault Judge(const std::string& path, const struct stat& info, bool above, bool last,
                 PlaceSecrecy secrecy, uid_t user, uid_t unmapped, PlaceFinding& finding) {
  // An owner the namespace does not map counts as root does: a folder of
  // the system seen from a user namespace of the user's own.
  const bool system = info.st_uid == 0 || info.st_uid == unmapped;
  if (S_ISLNK(info.st_mode)) {
    // A link's own mode means nothing; who may re-point it is its owner and
    // whoever may write the folder it lies in, which is judged as well.
    return info.st_uid == user || system ? PlaceFault::None : PlaceFault::Owner;
  }
  if (above) {
    if (info.st_uid != user && !system) return PlaceFault::Owner;
    // The system's temporary folder: everyone writes there, but only the
    // owner of an entry may remove or rename it.
    const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    if (sticky) return PlaceFault::None;
    return JudgeAccess(path, false, info.st_mode, info.st_gid, user, PlaceSecrecy::Shared, finding);
  }
  // A file the program only reads as trust may be one root put there.
  const bool rootsTrust = secrecy == PlaceSecrecy::Trust && last && S_ISREG(info.st_mode) &&
                          info.st_uid == 0;
  if (info.st_uid != user && !rootsTrust) return PlaceFault::Owner;
  return JudgeAccess(path, false, info.st_mode, info.st_gid, user, secrecy, finding);
}

// One name still to be looked at, and whether it stands for one of the
// program's own entries.
struct Step {
  std::string name;
  bool own = false;
};

// The names of the path, in order, each with the length of the prefix it
// ends; "." and ".." kept for the walk to apply.
template <typename Visit>
void ForEachName(const std::string& path, Visit visit) {
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t start = path.find_first_not_of('/', at);
    if (start == std::string::npos) break;
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    visit(path.substr(start, end - start), end);
    at = end;
  }
}

// The names of a link's target put before the steps still to walk, the
// last one the program's own when the link was.
void PushNames(const std::string& path, bool ownLast, std::deque<Step>& steps) {
  std::deque<Step> names;
  ForEachName(path, [&](std::string name, std::size_t) {
    names.push_back(Step{std::move(name), false});
  });
  if (!names.empty()) names.back().own = ownLast;
  steps.insert(steps.begin(), names.begin(), names.end());
}

}  // namespace

bool IsLinkLoop(int error) { return error == ELOOP; }

bool GroupIsTheUsersAlone(unsigned group, unsigned user) {
  // Every judgement asks again for the same few groups: the answers are
  // kept, so that a run looks each group up once.
  static std::mutex keeping;
  static std::map<std::pair<unsigned, unsigned>, bool> known;
  const std::lock_guard<std::mutex> lock(keeping);
  const auto key = std::make_pair(group, user);
  if (const auto found = known.find(key); found != known.end()) return found->second;
  const AccountSource& source = SystemAccounts();
  const bool alone = GroupIsPrivateTo(source, group, user) ||
                     (user != 0 && GroupIsPrivateTo(source, group, 0));
  known.emplace(key, alone);
  return alone;
}

PlaceFault JudgeAccess(const std::string& path, bool follow, unsigned mode, unsigned group,
                       unsigned user, PlaceSecrecy secrecy, PlaceFinding& finding) {
  std::vector<AclEntry> acl;
  // A value that is no ACL grants who knows what: counted as everyone.
  if (!ReadAccessAcl(path, follow, acl)) return PlaceFault::OthersMayWrite;
  // Without an ACL the mode says all; with one, the mode's group bits are
  // its mask, and the owning group has its own entry.
  unsigned groupRights = (mode >> 3) & 7;
  unsigned otherRights = mode & 7;
  unsigned mask = 7;
  for (const AclEntry& entry : acl) {
    if (entry.tag == AclEntry::Mask) mask = entry.perm;
    if (entry.tag == AclEntry::Other) otherRights = entry.perm;
  }
  for (const AclEntry& entry : acl) {
    if (entry.tag == AclEntry::OwningGroup) groupRights = entry.perm & mask;
  }
  if ((otherRights & kWrite) != 0) return PlaceFault::OthersMayWrite;
  for (const AclEntry& entry : acl) {
    if (entry.tag == AclEntry::NamedUser && (entry.perm & mask & kWrite) != 0 &&
        !Harmless(entry.id, user)) {
      finding.grantee = entry.id;
      return PlaceFault::UserMayWrite;
    }
  }
  // The groups that may write, the entry's own first.
  std::vector<std::pair<unsigned, bool>> writers;
  if ((groupRights & kWrite) != 0) writers.emplace_back(group, false);
  for (const AclEntry& entry : acl) {
    if (entry.tag == AclEntry::NamedGroup && (entry.perm & mask & kWrite) != 0) {
      writers.emplace_back(entry.id, true);
    }
  }
  for (const auto& [writer, named] : writers) {
    // A secret place is named for what it is: its group may write it,
    // whoever the group's members are.
    if (secrecy == PlaceSecrecy::Secret || !GroupIsTheUsersAlone(writer, user)) {
      finding.group = writer;
      finding.throughAcl = named;
      return PlaceFault::GroupMayWrite;
    }
  }
  if (secrecy != PlaceSecrecy::Secret) return PlaceFault::None;
  bool othersHaveRights = groupRights != 0 || otherRights != 0;
  for (const AclEntry& entry : acl) {
    if ((entry.tag == AclEntry::NamedGroup ||
         (entry.tag == AclEntry::NamedUser && !Harmless(entry.id, user))) &&
        (entry.perm & mask) != 0) {
      othersHaveRights = true;
    }
  }
  return othersHaveRights ? PlaceFault::OthersMayRead : PlaceFault::None;
}

int JudgePlace(const std::string& path, std::size_t above, PlaceFinding& finding,
               PlaceSecrecy secrecy) {
  finding = PlaceFinding();
  const uid_t user = ::geteuid();
  finding.user = user;
  // The namespace a process runs in never changes: looked up once.
  static const uid_t unmapped = UnmappedOwner();

  // The names of the path as given, each marked as one of the program's own
  // when its prefix reaches past `above`.
  std::deque<Step> steps;
  ForEachName(path, [&](std::string name, std::size_t end) {
    steps.push_back(Step{std::move(name), end > above});
  });

  std::string link;  // the last link followed
  const auto judged = [&](const std::string& entry, const struct stat& info, bool own) {
    const PlaceFault fault = Judge(entry.empty() ? "/" : entry, info, !own, steps.empty(), secrecy,
                                   user, unmapped, finding);
    if (fault == PlaceFault::None) return false;
    finding.fault = fault;
    finding.path = entry.empty() ? "/" : entry;
    finding.owner = info.st_uid;
    finding.mode = info.st_mode & 07777;
    finding.above = !own || S_ISLNK(info.st_mode);
    finding.link = link;
    return true;
  };

  struct stat info;
  if (::lstat("/", &info) != 0) return errno;
  if (judged("/", info, false)) return 0;
  // The entry reached so far, without its final slash ("" for the root).
  std::string resolved;
  int links = 0;
  while (!steps.empty()) {
    const Step step = steps.front();
    steps.pop_front();
    if (step.name == "." || step.name == "..") {
      if (step.name == "..") {
        const std::size_t slash = resolved.rfind('/');
        resolved.erase(slash == std::string::npos ? 0 : slash);
      }
      // A link to "." or ".." stands for the folder it reaches.
      if (step.own) {
        const std::string entry = resolved.empty() ? "/" : resolved;
        if (::lstat(entry.c_str(), &info) != 0) return errno;
        if (judged(resolved, info, true)) return 0;
      }
      continue;
    }
    const std::string entry = resolved + "/" + step.name;
    if (::lstat(entry.c_str(), &info) != 0) {
      // Not there (or a file where a folder should be): the program makes
      // it, or says why it cannot.
      if (errno == ENOENT || errno == ENOTDIR) return 0;
      return errno;
    }
    if (judged(entry, info, step.own)) return 0;
    if (!S_ISLNK(info.st_mode)) {
      resolved = entry;
      continue;
    }
    if (++links > kMostLinks) return ELOOP;
    std::vector<char> target(
        static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    const ssize_t length = ::readlink(entry.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= target.size()) return ENAMETOOLONG;  // grew meanwhile
    const std::string to(target.data(), static_cast<std::size_t>(length));
    if (to.empty()) return ENOENT;
    link = entry;
    if (to[0] == '/') resolved.clear();
    PushNames(to, step.own, steps);
  }
  return 0;
}

}  // namespace win32
