// The start-up's last step: the TLS cipher list from the installed agent's
// verified masthead. The crypto set-up and the cipher list are
// process-wide; CTest runs each case in a process of its own.
#include "cli/start_up.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "crypto/setup/tls_cipher_list.h"
#include "tests/cli/cli_test_support.h"

namespace {

namespace fs = std::filesystem;

class StartUpTest : public CLITest {
 protected:
  // An agent whose storage directory holds the generated masthead (none for
  // an empty name) as its ActionSite.tkzp.
  void InstallAgent(const std::string& masthead) {
    const std::string storage = Directory().Path("agent");
    fs::create_directories(storage);
    fs::remove(storage + "/ActionSite.tkzp");
    if (!masthead.empty()) {
      fs::copy_file(std::string(OXL_TEST_PKI_DIR) + "/mastheads/" + masthead, storage + "/ActionSite.tkzp");
    }
    fs::create_directories(fs::path(Registry().MachineHive()).parent_path());
    WriteText(Registry().MachineHive(),
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions]\n"
              "\"StoragePath\"=\"" + storage + "\"\n");
  }

  static std::string CipherList() { return Str(TLSCipherListText()); }
};

TEST_F(StartUpTest, TheAgentMastheadSetsTheCipherList) {
  struct Case {
    const char* masthead;  // "" for an agent without a masthead file
    const char* cipherList;
  };
  const Case cases[] = {
      {"tls-ciphers.tkzp", "ECDHE-RSA-AES256-GCM-SHA384"},
      {"good-sha256.tkzp", kDefaultTLSCipherList},  // no header: the default again
      {"tls-ciphers.tkzp", "ECDHE-RSA-AES256-GCM-SHA384"},
      {"", "ECDHE-RSA-AES256-GCM-SHA384"},  // nothing to read: the list is left alone
  };
  for (const Case& c : cases) {
    InstallAgent(c.masthead);
    FileLocation location;
    ASSERT_EQ(StartUp(location), 0) << c.masthead;
    EXPECT_EQ(CipherList(), c.cipherList) << c.masthead;
  }
}

TEST_F(StartUpTest, WithoutAnAgentTheProcessKeepsTheDefault) {
  FileLocation location;
  ASSERT_EQ(StartUp(location), 0);
  EXPECT_EQ(CipherList(), kDefaultTLSCipherList);
}

TEST_F(StartUpTest, AMastheadThatDoesNotVerifyEndsTheRunAndKeepsTheList) {
  InstallAgent("tampered.tkzp");
  RedirectedStream error(Directory(), 2);
  FileLocation location;
  EXPECT_EQ(StartUp(location), -1);
  EXPECT_EQ(error.Text().rfind("An unexpected error occurred : class NoAuthorizedSignature (", 0), 0u)
      << error.Text();
  EXPECT_EQ(CipherList(), kDefaultTLSCipherList);
}

}  // namespace
