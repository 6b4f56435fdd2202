// An entry's access ACL, as the kernel keeps it in the
// "system.posix_acl_access" extended attribute. Not a Win32 function.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace win32 {

// One entry: whom it is for, and the rights (4 read, 2 write, 1 search).
struct AclEntry {
  enum Tag : unsigned {
    OwningUser = 0x01,   // the owner (the mode's user bits)
    NamedUser = 0x02,    // the user `id`
    OwningGroup = 0x04,  // the owning group
    NamedGroup = 0x08,   // the group `id`
    Mask = 0x10,         // the most any named entry or the owning group gets (the mode's group bits)
    Other = 0x20,        // everyone else (the mode's other bits)
  };
  unsigned tag = 0;
  unsigned perm = 0;
  unsigned id = 0;
};

// Parses the attribute's value: a header of version 2, then entries of
// tag, rights and id (little-endian, 2, 2 and 4 bytes). False when the value
// is not such a list.
bool ParseAccessAcl(const void* data, std::size_t size, std::vector<AclEntry>& entries);

// Reads the access ACL of the entry at `path` (of a link itself when
// `follow` is false). True with no entries when it has none or its file
// system keeps none, and also when the attribute cannot be read: the mode
// then says all the system grants. False when the value is not an ACL.
bool ReadAccessAcl(const std::string& path, bool follow, std::vector<AclEntry>& entries);

}  // namespace win32
