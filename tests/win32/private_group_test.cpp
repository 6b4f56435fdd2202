#include "win32/private_group.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace win32;

namespace {

// A user source that answers look-ups and never enumerates, as a directory
// service does by default: what it does not state is unknown.
class FakeAccounts final : public AccountSource {
 public:
  struct UserEntry {
    std::string name;
    unsigned group;
  };
  struct GroupEntry {
    std::string name;
    std::vector<std::string> members;
  };
  std::map<unsigned, UserEntry> users;
  std::map<unsigned, GroupEntry> groups;
  mutable int lookUps = 0;

  bool User(unsigned user, std::string& name, unsigned& primaryGroup) const override {
    ++lookUps;
    const auto found = users.find(user);
    if (found == users.end()) return false;
    name = found->second.name;
    primaryGroup = found->second.group;
    return true;
  }
  bool Group(unsigned group, std::string& name, std::vector<std::string>& members) const override {
    ++lookUps;
    const auto found = groups.find(group);
    if (found == groups.end()) return false;
    name = found->second.name;
    members = found->second.members;
    return true;
  }
};

}  // namespace

TEST(PrivateGroup, OnlyWhatTheSourceStatesMakesAGroupOnesAlone) {
  FakeAccounts source;
  source.users = {
      {1000, {"alice", 1000}},
      {1001, {"bob", 500}},       // a directory's users share "domain users"
      {1002, {"carol", 500}},
      {1003, {"dave", 1003}},
      {1004, {"erin", 1004}},
      {1005, {"frank", 1006}},    // primary group bears another name
      {1007, {"grace", 1007}},    // its group is not in the group database
  };
  source.groups = {
      {1000, {"alice", {}}},
      {500, {"domain users", {}}},  // lists none: its members are those it is primary to
      {1003, {"dave", {"dave"}}},   // lists only its owner
      {1004, {"erin", {"erin", "mallory"}}},
      {1006, {"staff", {}}},
      {2000, {"alice", {}}},        // bears alice's name but is not her primary group
  };
  struct Row {
    const char* name;
    unsigned group;
    unsigned owner;
    bool alone;
  } rows[] = {
      {"a private group", 1000, 1000, true},
      {"a private group listing its owner", 1003, 1003, true},
      {"the primary group every directory user shares", 500, 1001, false},
      {"a private group listing another member", 1004, 1004, false},
      {"a primary group of another name", 1006, 1005, false},
      {"a group of the owner's name that is not its primary", 2000, 1000, false},
      {"another user's private group", 1000, 1003, false},
      {"a user the source does not know", 1000, 4242, false},
      {"a group the source does not know", 1007, 1007, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    source.lookUps = 0;
    EXPECT_EQ(GroupIsPrivateTo(source, row.group, row.owner), row.alone);
    // One look-up of the user and one of the group at most: no walk.
    EXPECT_LE(source.lookUps, 2);
  }
}

TEST(PrivateGroup, TheSystemsAccountsAnswerForRoot) {
  std::string name;
  unsigned group = 1;
  ASSERT_TRUE(SystemAccounts().User(0, name, group));
  EXPECT_EQ(group, 0u);
  std::vector<std::string> members;
  ASSERT_TRUE(SystemAccounts().Group(0, name, members));
  EXPECT_FALSE(SystemAccounts().User(3999999, name, group));
  EXPECT_FALSE(SystemAccounts().Group(3999999, name, members));
}
