/*
 * Turns the verdict of win32::JudgePlace on a path into an exception a user can act on.
 * RequireOwnPlace and RequireTrustedPlace both go through Require, which throws for a failed look,
 * for a loop of links and for a place at fault. RefusedPlace builds the refusal from a finding:
 * PlaceFaultReason says what is wrong and Remedy what to do. Both choose their words by the same
 * fault and by whether the place lies above the program's own folders, so a new fault needs a case
 * in each.
 */
#include "base/files/own_place.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/files/file_error_mapping.h"
#include "win32/errno_map.h"
#include "win32/place_ownership.h"
#include "win32/private_group.h"

namespace WindowsPlatform {
namespace {

// "user "bob"", or "user id 2000" when the user database has no name.
std::string UserNamed(unsigned user) {
  std::string name;
  unsigned group = 0;
  // User fills in name and group and returns false when it has no entry; the numeric id is used
  // then.
  if (win32::SystemAccounts().User(user, name, group)) return "user \"" + name + "\"";
  return "user id " + std::to_string(user);
}

// "group "team" may write it (other members: bob, carol)", or with `acl`
// "its ACL lets group "team" write it (...)": the members the group lists
// besides the user, or why the group counts.
std::string GroupThatMayWrite(unsigned group, unsigned user, bool acl) {
  std::string name;
  std::vector<std::string> members;
  const bool stated = win32::SystemAccounts().Group(group, name, members);
  std::string userName;
  unsigned primary = 0;
  const bool known = win32::SystemAccounts().User(user, userName, primary);
  std::string others;
  for (const std::string& member : members) {
    // The user is left out of the others. When the user's own name is unknown, nobody is skipped
    // and every listed member is named.
    if (known && member == userName) continue;
    others += (others.empty() ? "" : ", ") + member;
  }
  // The order matters: without a group entry the member list says nothing, so that case comes
  // first. Named members come next, and only with none left is the group itself asked about. Group
  // 2000 without an entry gives "its group id 2000 may write it (a group the system states nothing
  // of)".
  const std::string why = !stated ? "a group the system states nothing of"
                          : !others.empty() ? "other members: " + others
                          : win32::GroupIsTheUsersAlone(group, user)
                              ? "a secret place gives its group no right"
                              : "not a group of the user's alone";
  const std::string who = stated ? "group \"" + name + "\"" : "group id " + std::to_string(group);
  return (acl ? "its ACL lets " + who + " write it" : "its " + who + " may write it") + " (" + why +
         ")";
}

// What the user can do about the fault.
std::string Remedy(const win32::PlaceFinding& finding) {
  // For an owner or others fault the advice depends on `above`: a folder above the program's own
  // may be shared, so a sticky bit or another folder can mend it, while a place below must be the
  // user's own.
  switch (finding.fault) {
    case win32::PlaceFault::Owner:
      return finding.above ? "use a folder of your own or of root's"
                           : "make it yours (chown) or remove it";
    case win32::PlaceFault::GroupMayWrite:
      return finding.throughAcl ? "take write from that group (setfacl -x, or chmod g-w)"
                                : "take write from its group (chmod g-w)";
    case win32::PlaceFault::UserMayWrite:
      return "take write from that user (setfacl -x, or chmod g-w)";
    case win32::PlaceFault::OthersMayWrite:
      return finding.above ? "take write from others (chmod o-w) or make it sticky"
                           : "take write from others (chmod o-w)";
    case win32::PlaceFault::OthersMayRead:
      return "take every right from group and others (chmod go=)";
    case win32::PlaceFault::None:
      break;
  }
  return std::string();
}

// Starts with a comma because it is added to the end of a remedy.
constexpr const char* kElsewhere =
    ", or keep the program's data elsewhere with OXL_DATADIR or XDG_DATA_HOME";

// Judges the place and throws its refusal.
void Require(const FileLocation& place, const FileLocation& above, win32::PlaceSecrecy secrecy) {
  // Only the length of `above` is passed on, to mark where in `path` the program's own folders
  // begin. `above` must therefore be the leading part of `place`, spelled the same way.
  const std::string path(place.TextRange().begin(), place.TextRange().end());
  const std::size_t aboveLength = above.TextRange().Length();
  win32::PlaceFinding finding;
  // A result other than 0 is an errno value, meaning that the look itself failed; the finding is
  // read only after a result of 0.
  if (const int error = win32::JudgePlace(path, aboveLength, finding, secrecy)) {
    if (win32::IsLinkLoop(error)) {
      // Said as what it is, not as a missing path.
      throw UnsafeFileError(place, UTextRange<UTF8>("its path leads through a loop of symbolic links"),
                            UTextRange<UTF8>(std::string_view(
                                std::string("correct the links on the way") + kElsewhere)));
    }
    ThrowFileSystemError(place, win32::ErrorFromErrno(error, win32::ErrnoContext::General,
                                                      path.c_str()));
  }
  if (finding.fault == win32::PlaceFault::None) return;
  throw RefusedPlace(finding, true);
}

}  // namespace

CopiedUString<UTF8> PlaceFaultReason(const win32::PlaceFinding& finding) {
  std::string reason;
  switch (finding.fault) {
    case win32::PlaceFault::Owner:
      reason = "owned by user id " + std::to_string(finding.owner) + ", not by user id " +
               std::to_string(finding.user) + " that runs the program";
      // Only folders above may belong to root too. When the program runs as root, "not by user id
      // 0" has already said so. Owner 2000 and user 1000 above give "owned by user id 2000, not by
      // user id 1000 that runs the program nor by root".
      if (finding.above && finding.user != 0) reason += " nor by root";
      break;
    case win32::PlaceFault::GroupMayWrite:
      reason = GroupThatMayWrite(finding.group, finding.user, finding.throughAcl);
      break;
    case win32::PlaceFault::UserMayWrite:
      reason = UserNamed(finding.grantee) + " may write it through its ACL";
      break;
    case win32::PlaceFault::OthersMayWrite:
      reason = finding.above ? "every user may write it and it is not sticky"
                             : "every user may write it";
      break;
    case win32::PlaceFault::OthersMayRead: {
      char mode[8];
      // Octal, padded to four digits as chmod shows it: a mode of 420 is printed as 0644.
      std::snprintf(mode, sizeof mode, "%04o", finding.mode);
      reason = std::string("other users may read it (mode ") + mode + ")";
      break;
    }
    case win32::PlaceFault::None:
      break;
  }
  // A place reached through a link: the link is named with it.
  if (!finding.link.empty() && finding.link != finding.path) {
    // Left out when the link is the faulty path itself, as the refusal names that path already.
    reason += "; reached through the link \"" + finding.link + "\"";
  }
  return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(reason)));
}

UnsafeFileError RefusedPlace(const win32::PlaceFinding& finding, bool elsewhere) {
  // A finding without a fault has an empty remedy, so call this only with a fault.
  const std::string remedy = Remedy(finding) + (elsewhere ? kElsewhere : "");
  // Names the place at fault, which may be a folder on the way and not the file that was asked
  // for.
  return UnsafeFileError(FileLocation(UTextRange<UTF8>(std::string_view(finding.path))),
                         PlaceFaultReason(finding).Text(),
                         UTextRange<UTF8>(std::string_view(remedy)));
}

void RequireOwnPlace(const FileLocation& place, const FileLocation& above) {
  Require(place, above, win32::PlaceSecrecy::Shared);
}

void RequireTrustedPlace(const FileLocation& place, const FileLocation& above) {
  Require(place, above, win32::PlaceSecrecy::Trust);
}

}  // namespace WindowsPlatform
