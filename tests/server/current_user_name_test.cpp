// The current user's names from a credential cache made here (a principal
// and no tickets: no KDC needed) or from the login name without one.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/utf_conversions.h"
#include "server/current_user_name.h"
#include "win32/user_name.h"

#include <krb5/krb5.h>

namespace {

// A null name becomes the text "(null)", so one EXPECT_EQ can check for an absent name as well as
// a present one.
std::string Narrow(const std::unique_ptr<CopiedUString<UTF16>>& name) {
  if (name == nullptr) return "(null)";
  const CopiedUString<UTF8> text = TranscodeU16ToU8(*name);
  return std::string(text.begin(), text.end());
}

// SetUp only points KRB5CCNAME at a path and creates nothing there. A test that never calls
// MakeCache therefore runs without a credential cache, whatever the developer's own environment
// holds.
class CurrentUserNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("KRB5CCNAME");
    // The value is copied because the setenv below may invalidate the pointer from getenv. An
    // empty optional means the variable was unset, which TearDown restores with unsetenv rather
    // than an empty value.
    previous_ = previous ? std::optional<std::string>(previous) : std::nullopt;
    path_ = std::filesystem::temp_directory_path() /
            ("oxl-ccache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("KRB5CCNAME", ("FILE:" + path_.string()).c_str(), 1);
  }
  void TearDown() override {
    // Removing a path that does not exist is no error, so this also suits the test that makes no
    // cache.
    std::filesystem::remove(path_);
    if (previous_) setenv("KRB5CCNAME", previous_->c_str(), 1); else unsetenv("KRB5CCNAME");
  }

  // A credential cache whose default principal is the name.
  void MakeCache(const std::string& principalName) {
    krb5_context context = nullptr;
    ASSERT_EQ(krb5_init_context(&context), 0);
    krb5_principal principal = nullptr;
    krb5_ccache cache = nullptr;
    ASSERT_EQ(krb5_parse_name(context, principalName.c_str(), &principal), 0);
    // The default cache is found through KRB5CCNAME, so SetUp must have run first.
    ASSERT_EQ(krb5_cc_default(context, &cache), 0);
    // Initializing discards what the cache held, so a second MakeCache in one test replaces the
    // principal. A failure here is only an EXPECT, so the releases below still run.
    EXPECT_EQ(krb5_cc_initialize(context, cache, principal), 0);
    krb5_cc_close(context, cache);
    krb5_free_principal(context, principal);
    krb5_free_context(context);
  }

  std::filesystem::path path_;
  std::optional<std::string> previous_;
};

TEST_F(CurrentUserNameTest, NamesFromTheCachePrincipal) {
  MakeCache("alice@OXL.TEST");
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameDnsDomain)), "alice@OXL.TEST");
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameSamCompatible)), "OXL.TEST\\alice");
}

TEST_F(CurrentUserNameTest, WithoutACacheOnlyTheLoginName) {
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameDnsDomain)), "(null)");
  win32::WCHAR buffer[300];
  win32::DWORD size = 300;
  ASSERT_TRUE(win32::GetUserNameW(buffer, &size));
  // On success the size counts the terminating NUL, so the name ends one unit earlier.
  const CopiedUString<UTF8> login = TranscodeU16ToU8(UTextRange<UTF16>(buffer, buffer + size - 1));
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameSamCompatible)), std::string(login.begin(), login.end()));
}

TEST_F(CurrentUserNameTest, NamesOver256UnitsAreNone) {
  // "@OXL.TEST" is 9 units: 247 + 9 = 256 fits, 248 + 9 = 257 does not.
  MakeCache(std::string(247, 'a') + "@OXL.TEST");
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameDnsDomain)).size(), 256u);
  MakeCache(std::string(248, 'a') + "@OXL.TEST");
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameDnsDomain)), "(null)");
  // This form is just as long: "OXL.TEST\" is 9 units, and 9 + 248 = 257.
  EXPECT_EQ(Narrow(Windows::CurrentUserName(Windows::NameSamCompatible)), "(null)");
}

}  // namespace
