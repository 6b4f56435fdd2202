/*
 * Keeps a process-wide table that maps a file's device and inode to the rights and share modes of
 * its open handles. RecordOpen tests a new open against the table and enters it under one lock,
 * and the ShareRecord it fills carries the id by which the destructor later takes the entry out.
 * CheckShare runs the same test but leaves nothing behind. ShareRightsOfAccess reduces an access
 * mask to the rights that both of them compare.
 */
#include "win32/share_modes.h"

#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "win32/error_codes.h"
#include "win32/generic_access.h"

namespace win32 {
namespace {

struct OpenEntry {
  std::uint64_t id;
  DWORD rights;
  DWORD share;
};

using Key = std::pair<std::uint64_t, std::uint64_t>;

struct Registry {
  std::mutex lock;
  std::map<Key, std::vector<OpenEntry>> open;
  std::uint64_t nextId = 1;
};

Registry& TheRegistry() {
  // Never destroyed: handles still open at exit outlive every other static.
  static Registry* const registry = new Registry;
  return *registry;
}

Key KeyOf(const FileIdentity& file) { return {file.device, file.inode}; }

constexpr DWORD kAllShare = kShareRightRead | kShareRightWrite | kShareRightDelete;

// A handle without data access (rights 0) neither is checked nor counts, as
// on Windows: it only reads attributes.
DWORD CheckLocked(Registry& registry, const FileIdentity& file, DWORD rights, DWORD share) {
  if (rights == 0) return ERROR_SUCCESS;
  const auto found = registry.open.find(KeyOf(file));
  if (found == registry.open.end()) return ERROR_SUCCESS;
  for (const OpenEntry& entry : found->second) {
    // The test runs both ways: the new rights against the recorded share mode, then the recorded
    // rights against the new share mode. When an entry shares only reading (1), asking to read and
    // write (3) gives 3 & ~1 & 7 = 2, a violation.
    if ((rights & ~entry.share & kAllShare) != 0 || (entry.rights & ~share & kAllShare) != 0) {
      return ERROR_SHARING_VIOLATION;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace

FileIdentity IdentityOfFile(const struct ::stat& info) noexcept {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

DWORD ShareRightsOfAccess(DWORD access) noexcept {
  constexpr DWORD kFileReadData = 0x0001;
  constexpr DWORD kFileWriteData = 0x0002;
  constexpr DWORD kFileAppendData = 0x0004;
  constexpr DWORD kFileExecute = 0x0020;
  DWORD rights = 0;
  // Executing counts as reading, and appending below counts as writing. A mask with none of the
  // tested bits gives 0, which CheckLocked lets through.
  if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | kFileReadData | kFileExecute)) {
    rights |= kShareRightRead;
  }
  if (access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData)) {
    rights |= kShareRightWrite;
  }
  if (access & (DELETE | GENERIC_ALL)) rights |= kShareRightDelete;
  return rights;
}

ShareRecord::~ShareRecord() {
  if (!active_) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.open.find(KeyOf(identity_));
  if (found == registry.open.end()) return;
  std::vector<OpenEntry>& entries = found->second;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->id == id_) {
      entries.erase(it);
      break;
    }
  }
  // The key goes with its last handle, so closed files do not pile up in the map.
  if (entries.empty()) registry.open.erase(found);
}

DWORD CheckShare(const FileIdentity& file, DWORD rights, DWORD share) noexcept {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  return CheckLocked(registry, file, rights, share);
}

DWORD RecordOpen(const FileIdentity& file, DWORD rights, DWORD share,
                 ShareRecord& record) noexcept {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const DWORD verdict = CheckLocked(registry, file, rights, share);
  // With rights 0 the open succeeds without an entry, and the record stays inactive.
  if (verdict != ERROR_SUCCESS || rights == 0) return verdict;
  try {
    const std::uint64_t id = registry.nextId++;
    registry.open[KeyOf(file)].push_back({id, rights, share & kAllShare});
    // Set only once the entry is in the table, so a record whose open failed removes nothing when
    // it is destroyed.
    record.active_ = true;
    record.identity_ = file;
    record.id_ = id;
    return ERROR_SUCCESS;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace win32
