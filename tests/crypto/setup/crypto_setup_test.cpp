// The crypto set-up happens once per process, so every test here needs a
// process of its own: CTest runs each test case in one.
#include "crypto/setup/crypto_setup.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include "crypto/setup/fips_configuration.h"
#include "crypto/openssl/openssl_errors.h"
#include "fips_fixture.h"
#include "win32/fault_injection.h"

namespace {

namespace fs = std::filesystem;
using fips_fixture::LibPath;
using fips_fixture::ReadFile;
using fips_fixture::WriteFile;

// A section that OpenSSL can parse but that is not in normal form: activate is 0 here and becomes
// 1 in a rewrite. A test can therefore tell a file left alone from one that was rewritten.
const std::string kLoadable =
    "[fips_sect]\n"
    "activate = 0\n"
    "conditional-errors = 1\n"
    "security-checks = 1\n"
    "tls1-prf-ems-check = 0\n"
    "module-mac = 00:11:22\n";

// Stops a test at once if the process is set up already, since its results would then tell of the
// earlier call. libPath is a member, so it exists before SetUp and is destroyed only after
// TearDown has cleared the injected faults.
class CryptoSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(IsCryptoSetUp()) << "run each test in a process of its own (ctest does)";
  }
  void TearDown() override { win32::ClearFaults(); }

  // The stand-in FIPS provider module in the modules directory.
  void InstallStubProvider() {
    fs::create_directories(libPath.Modules());
    fs::copy_file(OXL_FIPS_STUB_PROVIDER, libPath.Modules() / "fips.so");
  }

  LibPath libPath;
};

TEST_F(CryptoSetUpTest, NothingWorksBeforeTheSetUp) {
  EXPECT_THROW(RequireOpenSSLInitialized(), OpenSSLNotInitialized);
  EXPECT_FALSE(IsCryptoSetUp());
}

// Shows the three results of SetUpCrypto: 0 when this call did the set-up, 2 when it was done
// before and nothing differs, 1 when it was done before but the FIPS state or the file does not
// match the mode asked for.
TEST_F(CryptoSetUpTest, ModeZeroWithoutAFileLoadsOnlyTheDefaultProvider) {
  EXPECT_EQ(SetUpCrypto(0, nullptr, true), 0);
  EXPECT_TRUE(IsCryptoSetUp());
  EXPECT_NO_THROW(RequireOpenSSLInitialized());
  EXPECT_FALSE(IsFipsEnabled());
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "fips"), 0);
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "base"), 0);
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "default"), 1);
  EXPECT_EQ(SetUpCrypto(0, nullptr, true), 2);
  // The file is looked for even though the set-up is done, and there is none yet, so this throws
  // and does not return 1.
  EXPECT_THROW(SetUpCrypto(1, nullptr, true), VOQ_FIPS_fipsconfig_exception);
  // Written in the form mode 1 requires, which leaves the FIPS state as the only difference.
  WriteFile(libPath.Configuration(), RewriteFipsSection(kLoadable, false, RequiredFipsKeys(1)));
  EXPECT_EQ(SetUpCrypto(1, nullptr, true), 1) << "the FIPS state differs from the mode";
  EXPECT_FALSE(IsFipsEnabled());
}

// The private extensions' methods are in OpenSSL's table once the set-up
// has run, before anything reads an extension: the table takes no lock, so
// a registration on first read could race with another thread's lookup.
TEST_F(CryptoSetUpTest, RegistersThePrivateExtensionMethods) {
  const char* const identifiers[] = {"1.3.6.1.4.1.32473.13", "1.3.6.1.4.1.32473.4",
                                     "1.3.6.1.4.1.32473.7"};
  for (const char* identifier : identifiers) {
    // Unknown until the set-up has run, so the NIDs found below can only come from it.
    EXPECT_EQ(OBJ_txt2nid(identifier), NID_undef) << identifier;
  }
  ASSERT_EQ(SetUpCrypto(0, nullptr, true), 0);
  for (const char* identifier : identifiers) {
    const int nid = OBJ_txt2nid(identifier);
    ASSERT_NE(nid, NID_undef) << identifier;
    // A known NID is not enough: OpenSSL parses the extension only if a method is registered for
    // it.
    EXPECT_NE(X509V3_EXT_get_nid(nid), nullptr) << identifier;
  }
}

TEST_F(CryptoSetUpTest, ModeZeroStillNormalisesAPresentFile) {
  WriteFile(libPath.Configuration(), kLoadable);
  EXPECT_EQ(SetUpCrypto(0, nullptr, true), 0);
  EXPECT_EQ(ReadFile(libPath.Configuration()),
            RewriteFipsSection(kLoadable, false, RequiredFipsKeys(0)));
  // Checked in plain text as well, because the comparison above would also hold if
  // RewriteFipsSection changed nothing.
  EXPECT_NE(ReadFile(libPath.Configuration()).find("activate = 1\n"), std::string::npos);
}

// Mode 0 does not depend on the file, so a full disk does not stop the set-up and the old content
// stays whole. FipsRefusesAFailedRewrite has the same fault in mode 1, where it is an error.
TEST_F(CryptoSetUpTest, ModeZeroDropsAFailedRewrite) {
  WriteFile(libPath.Configuration(), kLoadable);
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);
  EXPECT_EQ(SetUpCrypto(0, nullptr, true), 0);
  EXPECT_EQ(ReadFile(libPath.Configuration()), kLoadable);
}

TEST_F(CryptoSetUpTest, FipsWithoutAFileFailsAndLeavesOpenSSLUnset) {
  try {
    SetUpCrypto(1, nullptr, true);
    FAIL() << "no exception";
  } catch (const VOQ_FIPS_fipsconfig_exception& error) {
    const std::string text = error.what();
    // A search from the end that may start no later than position 0 can match only there, so this
    // compares the beginning. The directory named between the two checked parts is left open.
    EXPECT_EQ(text.rfind("FIPS config file not found at expected location: " +
                             libPath.ConfigurationText() + "\n",
                         0),
              0U)
        << text;
    EXPECT_NE(text.find("/fipsmodule.cnf\nFIPS mode cannot be set"), std::string::npos) << text;
  }
  // A failure leaves the process as it was before the call, not half set up.
  EXPECT_FALSE(IsCryptoSetUp());
}

TEST_F(CryptoSetUpTest, FipsRefusesAFailedRewrite) {
  WriteFile(libPath.Configuration(), kLoadable);
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);
  EXPECT_THROW(SetUpCrypto(1, nullptr, true), VOQ_FIPS_fipsconfig_exception);
  EXPECT_FALSE(IsCryptoSetUp());
  EXPECT_EQ(ReadFile(libPath.Configuration()), kLoadable);
}

TEST_F(CryptoSetUpTest, AConfigurationOpenSSLCannotLoadFails) {
  // The header lacks its closing bracket, so the rewrite sees no section and has nothing to
  // change; the fault comes to light only when OpenSSL loads the file.
  WriteFile(libPath.Configuration(), "[fips_sect\nactivate = 1\n");
  EXPECT_THROW(SetUpCrypto(2, nullptr, true), Load_Fips_Configuration_Failed);
  EXPECT_FALSE(IsCryptoSetUp());
}

TEST_F(CryptoSetUpTest, AMissingProviderModuleFails) {
  // The file itself can be loaded, but no module is installed beside it, so this fails one step
  // later than a broken configuration.
  WriteFile(libPath.Configuration(), kLoadable);
  EXPECT_THROW(SetUpCrypto(1, nullptr, true), OSSL_PROVIDER_load_Failed);
  EXPECT_FALSE(IsCryptoSetUp());
}

TEST_F(CryptoSetUpTest, FipsModeWithAProviderModule) {
  WriteFile(libPath.Configuration(), kLoadable);
  InstallStubProvider();
  EXPECT_EQ(SetUpCrypto(1, nullptr, true), 0);
  EXPECT_TRUE(IsCryptoSetUp());
  EXPECT_TRUE(IsFipsEnabled());
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "fips"), 1);
  // The FIPS provider has algorithms but no key encoders or decoders; the base provider supplies
  // those, which is why the two are loaded together.
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "base"), 1);
  EXPECT_EQ(ReadFile(libPath.Configuration()),
            RewriteFipsSection(kLoadable, false, RequiredFipsKeys(1)));

  EXPECT_EQ(SetUpCrypto(1, nullptr, true), 2);
  // The last argument says whether a differing file may be rewritten. With false the difference is
  // only reported, and the file keeps its mode 1 form.
  EXPECT_EQ(SetUpCrypto(2, nullptr, false), 1) << "the file is not normalised for mode 2";
  EXPECT_EQ(ReadFile(libPath.Configuration()),
            RewriteFipsSection(kLoadable, false, RequiredFipsKeys(1)));
  // Still 1 although the file is put right by this call: the result tells what was found.
  EXPECT_EQ(SetUpCrypto(2, nullptr, true), 1);
  EXPECT_EQ(ReadFile(libPath.Configuration()),
            RewriteFipsSection(kLoadable, false, RequiredFipsKeys(2)));
  EXPECT_TRUE(IsFipsEnabled()) << "the running set-up is unchanged";
}

// Set up before the FIPS mode is known (a masthead is verified first): the
// configuration is not looked at, and the SetUpCrypto call that follows
// finishes the set-up as a first call would.
TEST_F(CryptoSetUpTest, BeforeTheFipsModeThenFipsMode) {
  WriteFile(libPath.Configuration(), kLoadable);
  InstallStubProvider();
  SetUpCryptoBeforeFipsMode();
  EXPECT_TRUE(IsCryptoSetUp());
  EXPECT_NO_THROW(RequireOpenSSLInitialized());
  EXPECT_FALSE(IsFipsEnabled());
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "fips"), 0);
  EXPECT_EQ(ReadFile(libPath.Configuration()), kLoadable);
  SetUpCryptoBeforeFipsMode();  // nothing more

  // 0 and not 2: the early set-up does not count as the full one, so this call still reads the
  // file and loads the providers.
  EXPECT_EQ(SetUpCrypto(1, nullptr, true), 0);
  EXPECT_TRUE(IsFipsEnabled());
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "fips"), 1);
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "base"), 1);
  EXPECT_EQ(ReadFile(libPath.Configuration()),
            RewriteFipsSection(kLoadable, false, RequiredFipsKeys(1)));
  EXPECT_EQ(SetUpCrypto(1, nullptr, true), 2);
  SetUpCryptoBeforeFipsMode();
  EXPECT_TRUE(IsFipsEnabled()) << "a set-up that is done stays as it is";
}

TEST_F(CryptoSetUpTest, BeforeTheFipsModeThenModeZero) {
  SetUpCryptoBeforeFipsMode();
  // Also 0, though mode 0 adds no FIPS provider to what the early set-up did; only the second call
  // finds it done.
  EXPECT_EQ(SetUpCrypto(0, nullptr, true), 0);
  EXPECT_EQ(SetUpCrypto(0, nullptr, true), 2);
  EXPECT_FALSE(IsFipsEnabled());
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "fips"), 0);
}

TEST_F(CryptoSetUpTest, AFailedFipsModeAfterTheEarlySetUpLeavesItWithoutFips) {
  WriteFile(libPath.Configuration(), kLoadable);
  SetUpCryptoBeforeFipsMode();
  // No module is installed, so the provider cannot be loaded. Unlike in
  // AMissingProviderModuleFails, the process stays set up, because the early step had succeeded
  // and is not undone.
  EXPECT_THROW(SetUpCrypto(1, nullptr, true), OSSL_PROVIDER_load_Failed);
  EXPECT_TRUE(IsCryptoSetUp());
  EXPECT_FALSE(IsFipsEnabled());
  EXPECT_EQ(OSSL_PROVIDER_available(nullptr, "fips"), 0);
}

TEST_F(CryptoSetUpTest, AProgramDirectoryThatCannotBeReadFails) {
  ::unsetenv("VOQ_LIBPATH");
  // VOQ_LIBPATH goes before a given directory, so it has to be unset for this path to be used at
  // all.
  const FileLocation missing(UTextRange<UTF8>("/nonexistent/oxl"));
  EXPECT_ANY_THROW(SetUpCrypto(0, &missing, true));
  EXPECT_FALSE(IsCryptoSetUp());
}

}  // namespace
