/*
 * Checks how the directories for machine-wide and per-user state are chosen from the environment,
 * and which modes missing directories get when they are made. The first test only compares the
 * paths StateDirectory returns. The others create directories inside a temporary one and read
 * their modes back, since the umask could otherwise change the result unnoticed.
 */
#include "win32/state_directory.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/win32/registry_test_support.h"
#include "win32/error_codes.h"

using namespace win32;

TEST(StateDirectory, FollowsTheRootVariableThenTheSystemsPlaces) {
  struct Case {
    const char* root;
    const char* xdgConfig;
    const char* home;
    const char* machine;
    const char* user;
  };
  // A root that is set wins over the other variables, and its trailing slash is dropped: "/state/"
  // gives "/state/machine". An empty root counts as unset, and a relative XDG_CONFIG_HOME is
  // passed over for HOME. The last row shows that with a root the user's directory needs no HOME.
  const Case cases[] = {
      {nullptr, "/config", "/home/u", "/var/lib/quillon", "/config/quillon"},
      {nullptr, nullptr, "/home/u", "/var/lib/quillon", "/home/u/.config/quillon"},
      {nullptr, "relative", "/home/u", "/var/lib/quillon", "/home/u/.config/quillon"},
      {"", "/config", "/home/u", "/var/lib/quillon", "/config/quillon"},
      {"/state/", "/config", "/home/u", "/state/machine", "/state/user"},
      {"/state", nullptr, nullptr, "/state/machine", "/state/user"},
  };
  for (const Case& c : cases) {
    const ScopedEnvironment root("OXL_WIN32_ROOT", c.root);
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdgConfig);
    const ScopedEnvironment home("HOME", c.home);
    std::string machine;
    std::string user;
    ASSERT_EQ(StateDirectory(StateScope::Machine, machine), ERROR_SUCCESS);
    if (c.home == nullptr && c.root == nullptr) continue;
    ASSERT_EQ(StateDirectory(StateScope::User, user), ERROR_SUCCESS);
    EXPECT_EQ(machine, c.machine) << (c.root ? c.root : "(no root)");
    EXPECT_EQ(user, c.user) << (c.root ? c.root : "(no root)");
  }
}

TEST(StateDirectory, MakesMissingDirectoriesPrivate) {
  TempDirectory directory;
  // A mode other than 0700, so that a change to the existing directory would show below.
  ASSERT_EQ(::chmod(directory.Path().c_str(), 0755), 0);
  EXPECT_EQ(CreatePrivateDirectories(directory.Path("a/b/c")), 0);
  for (const char* made : {"a", "a/b", "a/b/c"}) EXPECT_EQ(ModeOf(directory.Path(made)), 0700u);
  EXPECT_EQ(ModeOf(directory.Path()), 0755u);  // what was there stays as it was
  WriteText(directory.Path("file"), "x");
  // Failure comes back as an errno value: a regular file stands where a directory is needed.
  EXPECT_EQ(CreatePrivateDirectories(directory.Path("file/below")), ENOTDIR);
}

// The directories on the way to the state of a scope, and the private ones
// of the special folders, get their modes whatever the umask.
TEST(StateDirectory, NewDirectoriesHaveTheirModeWhateverTheUmask) {
  // Under 0777 a plain mkdir would leave no permission bits at all, and under 0077 it would turn
  // 0755 into 0700.
  for (const mode_t mask : {0000, 0022, 0077, 0777}) {
    SCOPED_TRACE(mask);
    TempDirectory directory;
    {
      // Set after the temporary directory is made, so the mask affects only the directories under
      // test.
      const ScopedUmask umask(mask);
      EXPECT_EQ(CreatePrivateDirectories(directory.Path("private/a")), 0);
      EXPECT_EQ(CreateStateDirectories(StateScope::User, directory.Path("user/a")), 0);
      EXPECT_EQ(CreateStateDirectories(StateScope::Machine, directory.Path("machine/a")), 0);
    }
    for (const char* made : {"private", "private/a", "user", "user/a"}) {
      EXPECT_EQ(ModeOf(directory.Path(made)), 0700u) << made;
    }
    // Machine state stays readable to other users, unlike the user's own.
    for (const char* made : {"machine", "machine/a"}) {
      EXPECT_EQ(ModeOf(directory.Path(made)), 0755u) << made;
    }
  }
}
