#include "win32/shared_place_ownership.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace win32 {

int JudgeSharedPlace(const std::string& path, std::size_t above, PlaceFinding& finding) {
  // Owners first, every entry as the folders above the user's own places
  // are judged: the user or root, and others write only sticky folders.
  if (const int error = JudgePlace(path, path.size(), finding)) return error;
  if (finding.fault != PlaceFault::None) return 0;
  // Then the shared place's own entries, as the links lead: nobody else
  // may write them, whatever their owner lets the sticky bit keep.
  for (std::size_t end = path.find('/', above + 1);; end = path.find('/', end + 1)) {
    const std::string entry = path.substr(0, end);
    if (entry.size() > above) {
      struct stat info;
      if (::stat(entry.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return 0;
        return errno;
      }
      // Sticky or not; a group may write only when it is root's alone or
      // the user's, by the mode or the ACL.
      const PlaceFault fault = JudgeAccess(entry, true, info.st_mode, info.st_gid, finding.user,
                                           PlaceSecrecy::Shared, finding);
      if (fault != PlaceFault::None) {
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(entry.c_str(), nullptr),
                                                               &std::free);
        finding.fault = fault;
        finding.path = real != nullptr ? real.get() : entry;
        finding.owner = info.st_uid;
        finding.mode = info.st_mode & 07777;
        finding.above = false;
        return 0;
      }
    }
    if (end == std::string::npos) return 0;
  }
}

}  // namespace win32
