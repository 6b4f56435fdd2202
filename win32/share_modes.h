// The share modes of the open files of this process: an open, a delete or a
// move that the access and share mode of another open handle of the same file
// forbid fails with ERROR_SHARING_VIOLATION, as on Windows. Other processes
// are not seen.
#pragma once

#include <cstdint>

#include "win32/win32_types.h"

struct stat;  // <sys/stat.h>

namespace win32 {

// One file, whatever name it was opened by.
struct FileIdentity {
  std::uint64_t device;
  std::uint64_t inode;
};

// The file a stat call described.
FileIdentity IdentityOfFile(const struct ::stat& info) noexcept;

// What a handle may do with the file's data, in the bit order of the share
// flags: a right conflicts with another handle's share mode when that mode
// lacks the flag of the same value.
inline constexpr DWORD kShareRightRead = 1;    // FILE_SHARE_READ
inline constexpr DWORD kShareRightWrite = 2;   // FILE_SHARE_WRITE
inline constexpr DWORD kShareRightDelete = 4;  // FILE_SHARE_DELETE

// The rights an access mask of CreateFileW asks for.
DWORD ShareRightsOfAccess(DWORD access) noexcept;

// Keeps the rights and share mode of one open handle on record; dropped when
// the record is destroyed.
class ShareRecord {
 public:
  ShareRecord() = default;
  ShareRecord(const ShareRecord&) = delete;
  ShareRecord& operator=(const ShareRecord&) = delete;
  ~ShareRecord();

 private:
  friend DWORD RecordOpen(const FileIdentity&, DWORD, DWORD, ShareRecord&) noexcept;
  bool active_ = false;
  FileIdentity identity_{};
  std::uint64_t id_ = 0;
};

// 0 when a handle with these rights and share mode may be opened now,
// ERROR_SHARING_VIOLATION (32) when a handle already open forbids it or would
// be forbidden by it.
DWORD CheckShare(const FileIdentity& file, DWORD rights, DWORD share) noexcept;

// CheckShare, and on success puts the handle on record, in one step.
// ERROR_NOT_ENOUGH_MEMORY when the record cannot be made.
DWORD RecordOpen(const FileIdentity& file, DWORD rights, DWORD share, ShareRecord& record) noexcept;

// CheckShare for deleting or renaming the file: every open handle must share
// deletion.
inline DWORD CheckDeleteShare(const FileIdentity& file) noexcept {
  return CheckShare(file, kShareRightDelete,
                    kShareRightRead | kShareRightWrite | kShareRightDelete);
}

}  // namespace win32
