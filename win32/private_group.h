// Whether a group is one user's alone, judged by what the user and group
// databases state for that user and that group, never by walking every
// user: a source that does not enumerate (a directory service) would hide
// the users whose primary group it is. Not a Win32 function.
#pragma once

#include <string>
#include <vector>

namespace win32 {

// What the system states about one user and one group.
class AccountSource {
 public:
  virtual ~AccountSource() = default;
  // The user's name and primary group; false when the source knows no
  // such user (or cannot say).
  virtual bool User(unsigned user, std::string& name, unsigned& primaryGroup) const = 0;
  // The group's name and listed members; false when the source knows no
  // such group (or cannot say).
  virtual bool Group(unsigned group, std::string& name, std::vector<std::string>& members) const = 0;
};

// The system's user and group databases, one look-up per question.
const AccountSource& SystemAccounts();

// Whether the group is the owner's private group, the convention of one
// group per user: it is the owner's primary group, it bears the owner's
// name, and it lists no member but the owner. Anything the source cannot
// state counts against it.
bool GroupIsPrivateTo(const AccountSource& source, unsigned group, unsigned owner);

}  // namespace win32
