/*
 * Decodes the binary form of a POSIX access ACL. ReadAccessAcl fetches the attribute, enlarging
 * its buffer when the kernel reports it too small, and hands the bytes received to ParseAccessAcl,
 * which checks size and version before it reads any entry. Both clear the output first, but a
 * false result can leave in it the entries parsed before a bad one.
 */
#include "win32/access_acl.h"

#include <cerrno>
#include <cstdint>

#include <sys/xattr.h>

namespace win32 {
namespace {

constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;

std::uint32_t LittleEndian(const unsigned char* bytes, std::size_t count) {
  std::uint32_t value = 0;
  // Runs from the last byte down, so the first byte ends up lowest: 02 00 gives 0x0002.
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

bool ParseAccessAcl(const void* data, std::size_t size, std::vector<AclEntry>& entries) {
  entries.clear();
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Tested before any byte is read. 28 bytes hold three entries, 30 are refused, and a bare header
  // is a valid empty list.
  if (size < kHeaderSize || (size - kHeaderSize) % kEntrySize != 0) return false;
  if (LittleEndian(bytes, 4) != kAclVersion) return false;
  for (std::size_t at = kHeaderSize; at < size; at += kEntrySize) {
    AclEntry entry;
    entry.tag = LittleEndian(bytes + at, 2);
    entry.perm = LittleEndian(bytes + at + 2, 2);
    entry.id = LittleEndian(bytes + at + 4, 4);
    switch (entry.tag) {
      case AclEntry::OwningUser:
      case AclEntry::NamedUser:
      case AclEntry::OwningGroup:
      case AclEntry::NamedGroup:
      case AclEntry::Mask:
      case AclEntry::Other:
        break;
      default:
        return false;
    }
    if (entry.perm > 7) return false;
    entries.push_back(entry);
  }
  return true;
}

bool ReadAccessAcl(const std::string& path, bool follow, std::vector<AclEntry>& entries) {
  entries.clear();
  static constexpr const char* kName = "system.posix_acl_access";
  // Room for the header and 32 entries, 260 bytes.
  std::vector<unsigned char> value(4 + 8 * 32);
  // The value may grow between the two looks: a few tries.
  for (int tries = 0; tries < 4; ++tries) {
    const ssize_t size = follow ? ::getxattr(path.c_str(), kName, value.data(), value.size())
                                : ::lgetxattr(path.c_str(), kName, value.data(), value.size());
    if (size >= 0) return ParseAccessAcl(value.data(), static_cast<std::size_t>(size), entries);
    if (errno != ERANGE) return true;  // none, none kept, or none to read: the mode says all
    const ssize_t needed = follow ? ::getxattr(path.c_str(), kName, nullptr, 0)
                                  : ::lgetxattr(path.c_str(), kName, nullptr, 0);
    if (needed < 0) return true;
    value.resize(static_cast<std::size_t>(needed) + 8);
  }
  // Reached only when each try met ERANGE.
  return false;
}

}  // namespace win32
