/*
 * Checks the one-line report written when a place on disk is refused for its owner or its access
 * rights. A test fills in a PlaceFinding, and Reported wraps it in a RefusedPlace and captures the
 * line from standard error. The whole line is compared: the path, the fault and a remedy that fits
 * it. Characters in a path or link that could disturb the line must come out escaped.
 */
#include "cli/refused_place.h"

#include <string>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "base/files/own_place.h"
#include "tests/cli/cli_test_support.h"
#include "win32/place_ownership.h"

namespace {

class RefusedPlaceTest : public CLITest {};

// The line written for a finding.
std::string Reported(const win32::PlaceFinding& finding, bool elsewhere, const TempDirectory& dir) {
  RedirectedStream error(dir, 2);
  // Checked on every call: the report returns -1 whatever the fault.
  EXPECT_EQ(ReportRefusedPlace(WindowsPlatform::RefusedPlace(finding, elsewhere)), -1);
  return error.Text();
}

TEST_F(RefusedPlaceTest, EachReasonSaysWhatToDo) {
  // This tail follows the remedy only when the second argument of RefusedPlace is true; otherwise
  // the remedy ends with a full stop.
  const std::string elsewhere =
      ", or keep the program's data elsewhere with OXL_DATADIR or XDG_DATA_HOME.\n";
  win32::PlaceFinding base;
  base.path = "/home/u/.local";
  base.user = 1000;
  base.owner = 1000;
  // Copies the base finding and lets a row change just the fields it is about, so the others keep
  // their base values, such as user and owner 1000.
  const auto with = [&](auto change) {
    win32::PlaceFinding finding = base;
    change(finding);
    return finding;
  };
  // One fault reads differently by its flags. An owner fault with above set also accepts root and
  // suggests another folder, while without it the remedy is chown or removal. With throughAcl set,
  // the group remedy offers setfacl beside chmod.
  struct Row {
    const char* name;
    win32::PlaceFinding finding;
    std::string line;
  } rows[] = {
      {"another user's folder above",
       with([](auto& f) { f.fault = win32::PlaceFault::Owner; f.owner = 2000; f.above = true; }),
       "Refused \"/home/u/.local\": owned by user id 2000, not by user id 1000 that runs the "
       "program nor by root. To go on, use a folder of your own or of root's" + elsewhere},
      {"another user's file",
       with([](auto& f) { f.fault = win32::PlaceFault::Owner; f.owner = 2000; }),
       "Refused \"/home/u/.local\": owned by user id 2000, not by user id 1000 that runs the "
       "program. To go on, make it yours (chown) or remove it" + elsewhere},
      {"a group the system states nothing of",
       with([](auto& f) { f.fault = win32::PlaceFault::GroupMayWrite; f.group = 3999999; }),
       "Refused \"/home/u/.local\": its group id 3999999 may write it (a group the system "
       "states nothing of). To go on, take write from its group (chmod g-w)" + elsewhere},
      {"a group its ACL names",
       with([](auto& f) {
         f.fault = win32::PlaceFault::GroupMayWrite;
         // The expected text relies on the test machine having no group with this id; group 0
         // further down is printed by its name.
         f.group = 3999999;
         f.throughAcl = true;
       }),
       "Refused \"/home/u/.local\": its ACL lets group id 3999999 write it (a group the system "
       "states nothing of). To go on, take write from that group (setfacl -x, or chmod g-w)" +
           elsewhere},
      {"a user its ACL names",
       with([](auto& f) { f.fault = win32::PlaceFault::UserMayWrite; f.grantee = 3999998; }),
       "Refused \"/home/u/.local\": user id 3999998 may write it through its ACL. To go on, take "
       "write from that user (setfacl -x, or chmod g-w)" + elsewhere},
      {"everyone, above",
       with([](auto& f) { f.fault = win32::PlaceFault::OthersMayWrite; f.above = true; }),
       "Refused \"/home/u/.local\": every user may write it and it is not sticky. To go on, take "
       "write from others (chmod o-w) or make it sticky" + elsewhere},
      {"a secret place others may read",
       with([](auto& f) { f.fault = win32::PlaceFault::OthersMayRead; f.mode = 0710; }),
       "Refused \"/home/u/.local\": other users may read it (mode 0710). To go on, take every "
       "right from group and others (chmod go=)" + elsewhere},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Reported(row.finding, true, Directory()), row.line);
  }
  // Root's private group, for a secret place: named for what it is.
  win32::PlaceFinding secret = base;
  // User and group are both 0 here, which gives the secret place wording instead of the one for an
  // unknown group.
  secret.fault = win32::PlaceFault::GroupMayWrite;
  secret.group = 0;
  secret.user = 0;
  EXPECT_EQ(Reported(secret, false, Directory()),
            "Refused \"/home/u/.local\": its group \"root\" may write it (a secret place gives "
            "its group no right). To go on, take write from its group (chmod g-w).\n");
}

TEST_F(RefusedPlaceTest, APathOrLinkCannotBreakTheLine) {
  win32::PlaceFinding finding;
  finding.fault = win32::PlaceFault::OthersMayWrite;
  finding.path = "/home/u/a\nb\xE2\x80\xAE" "c";
  // Setting a link adds the "reached through the link" part, with its carriage return shown as
  // \x0d.
  finding.link = "/home/u/l\r";
  EXPECT_EQ(Reported(finding, false, Directory()),
            "Refused \"/home/u/a\\x0ab\\u202ec\": every user may write it; reached through the "
            "link \"/home/u/l\\x0d\". To go on, take write from others (chmod o-w).\n");
}

}  // namespace
