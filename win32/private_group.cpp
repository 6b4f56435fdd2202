/*
 * Answers whether a group belongs to one user alone by asking an account source two questions,
 * first about the user, then about the group. The test itself sees only the abstract source, so it
 * runs the same over another one; the system's source answers through the reentrant libc look-ups.
 */
#include "win32/private_group.h"

#include <cerrno>

#include <grp.h>
#include <pwd.h>

namespace win32 {
namespace {

class SystemAccountSource final : public AccountSource {
 public:
  bool User(unsigned user, std::string& name, unsigned& primaryGroup) const override {
    std::vector<char> buffer(4096);
    passwd entry;
    passwd* found = nullptr;
    int error;
    // ERANGE means the buffer was too small for the record, so it doubles (4096, 8192, ...) and
    // the look-up repeats.
    while ((error = ::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(),
                                 &found)) == ERANGE) {
      buffer.resize(buffer.size() * 2);
    }
    // An unknown id is no error to getpwuid_r: it returns 0 and leaves the result null, so both
    // are tested.
    if (error != 0 || found == nullptr) return false;
    // The record's strings lie in the local buffer and must be copied out before it goes.
    name = found->pw_name;
    primaryGroup = found->pw_gid;
    return true;
  }

  bool Group(unsigned group, std::string& name, std::vector<std::string>& members) const override {
    std::vector<char> buffer(4096);
    struct group entry;
    struct group* found = nullptr;
    int error;
    while ((error = ::getgrgid_r(static_cast<gid_t>(group), &entry, buffer.data(), buffer.size(),
                                 &found)) == ERANGE) {
      buffer.resize(buffer.size() * 2);
    }
    if (error != 0 || found == nullptr) return false;
    name = found->gr_name;
    members.clear();
    for (char** member = found->gr_mem; member != nullptr && *member != nullptr; ++member) {
      members.emplace_back(*member);
    }
    return true;
  }
};

}  // namespace

const AccountSource& SystemAccounts() {
  static const SystemAccountSource source;
  return source;
}

bool GroupIsPrivateTo(const AccountSource& source, unsigned group, unsigned owner) {
  std::string userName;
  unsigned primaryGroup = 0;
  if (!source.User(owner, userName, primaryGroup) || primaryGroup != group) return false;
  std::string groupName;
  std::vector<std::string> members;
  if (!source.Group(group, groupName, members) || groupName != userName) return false;
  // An empty list passes: a user's primary group is commonly not listed among its members.
  for (const std::string& member : members) {
    if (member != userName) return false;
  }
  return true;
}

}  // namespace win32
