// Access ACLs set on test files through the kernel's attribute, without a
// library or a tool.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include <sys/xattr.h>

#include "win32/access_acl.h"

// The attribute's value for the entries, as the kernel stores it.
inline std::string EncodeAccessAcl(const std::vector<win32::AclEntry>& entries,
                                   unsigned version = 2) {
  std::string value;
  const auto put = [&](unsigned number, int bytes) {
    for (int i = 0; i < bytes; ++i) value += static_cast<char>((number >> (8 * i)) & 0xff);
  };
  put(version, 4);
  for (const win32::AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.perm, 2);
    put(entry.id, 4);
  }
  return value;
}

// Sets the ACL: the owner's, the owning group's and others' rights, the
// named entries (users, then groups, each in id order) and the mask; also
// sets the mode's bits. 0, or the errno (ENOTSUP where the file system
// keeps none).
inline int SetAccessAcl(const std::string& path, unsigned owner, unsigned group, unsigned other,
                        const std::vector<win32::AclEntry>& named, unsigned mask) {
  constexpr unsigned kNoId = 0xffffffff;
  std::vector<win32::AclEntry> entries{{win32::AclEntry::OwningUser, owner, kNoId}};
  for (const auto& entry : named) {
    if (entry.tag == win32::AclEntry::NamedUser) entries.push_back(entry);
  }
  entries.push_back({win32::AclEntry::OwningGroup, group, kNoId});
  for (const auto& entry : named) {
    if (entry.tag == win32::AclEntry::NamedGroup) entries.push_back(entry);
  }
  entries.push_back({win32::AclEntry::Mask, mask, kNoId});
  entries.push_back({win32::AclEntry::Other, other, kNoId});
  const std::string value = EncodeAccessAcl(entries);
  return ::setxattr(path.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) == 0
             ? 0
             : errno;
}
