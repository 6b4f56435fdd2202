/*
 * Checks the ACL parser on byte strings built by EncodeAccessAcl, then the reader on a real folder
 * and on a symbolic link to it. Both tests share one five-entry ACL whose second entry names user
 * 2000, so entries[1] shows whether tag, rights and id land in their own fields. The reader's test
 * depends on its order: the folder without an ACL, the attribute set, then the link read both
 * ways.
 */
#include "win32/access_acl.h"

#include <cstring>
#include <string>
#include <vector>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "acl_support.h"
#include "temp_directory.h"

using namespace win32;

namespace {

const std::vector<AclEntry> kNamedUser = {{AclEntry::OwningUser, 7, 0xffffffff},
                                          {AclEntry::NamedUser, 7, 2000},
                                          {AclEntry::OwningGroup, 5, 0xffffffff},
                                          {AclEntry::Mask, 7, 0xffffffff},
                                          {AclEntry::Other, 5, 0xffffffff}};

}  // namespace

TEST(AccessAcl, ParsesTheKernelsFormatAndRefusesAnythingElse) {
  struct Row {
    const char* name;
    std::string value;
    bool parsed;
    // How many entries the output must hold, none for a refused value: the cut entry's 4 + 8 * 2 +
    // 3 = 23 bytes carry two whole entries and three bytes of a third, yet the two must not be
    // handed out.
    std::size_t entries;
  } rows[] = {
      {"a named user's entry", EncodeAccessAcl(kNamedUser), true, 5},
      {"no entries", EncodeAccessAcl({}), true, 0},
      {"version 1", EncodeAccessAcl(kNamedUser, 1), false, 0},
      {"an unknown tag", EncodeAccessAcl({{0x40, 7, 0}}), false, 0},
      {"rights beyond rwx", EncodeAccessAcl({{AclEntry::Other, 8, 0}}), false, 0},
      {"a cut entry", EncodeAccessAcl(kNamedUser).substr(0, 4 + 8 * 2 + 3), false, 0},
      {"a cut header", std::string("\x02\x00", 2), false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<AclEntry> entries;
    EXPECT_EQ(ParseAccessAcl(row.value.data(), row.value.size(), entries), row.parsed);
    EXPECT_EQ(entries.size(), row.entries);
  }
  std::vector<AclEntry> entries;
  const std::string value = EncodeAccessAcl(kNamedUser);
  ASSERT_TRUE(ParseAccessAcl(value.data(), value.size(), entries));
  EXPECT_EQ(entries[1].tag, AclEntry::NamedUser);
  EXPECT_EQ(entries[1].perm, 7u);
  EXPECT_EQ(entries[1].id, 2000u);
}

TEST(AccessAcl, ReadsWhatTheFileSystemKeeps) {
  TempDirectory dir;
  const std::string folder = dir.Path("folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // Starts with one entry, so the emptiness checked below proves that the call clears the vector.
  std::vector<AclEntry> entries{{AclEntry::Other, 0, 0}};
  // None set: none read.
  EXPECT_TRUE(ReadAccessAcl(folder, false, entries));
  EXPECT_TRUE(entries.empty());
  const std::string value = EncodeAccessAcl(kNamedUser);
  if (::setxattr(folder.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) != 0) {
    GTEST_SKIP() << "the test's file system keeps no ACL: " << std::strerror(errno);
  }
  EXPECT_TRUE(ReadAccessAcl(folder, true, entries));
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[1].id, 2000u);
  // A link's own: none.
  ASSERT_EQ(::symlink(folder.c_str(), dir.Path("link").c_str()), 0);
  EXPECT_TRUE(ReadAccessAcl(dir.Path("link"), false, entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(ReadAccessAcl(dir.Path("link"), true, entries));
  EXPECT_EQ(entries.size(), 5u);
}
