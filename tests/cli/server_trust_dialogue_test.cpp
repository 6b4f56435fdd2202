// The trust dialogue inside the program: what a refused trust file write
// leaves behind.
#include "cli/server_trust_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files/file_io_error.h"
#include "cli/unexpected_error.h"
#include "server/server_connection_parameters.h"
#include "tests/cli/cli_test_support.h"
#include "tests/http/test_server.h"
#include "win32/fault_injection.h"

namespace {

class TrustDialogueTest : public CLITest {
 protected:
  static void SetUpTestSuite() { SetUpCryptoForTests(); }
  void TearDown() override { win32::ClearFaults(); }

  std::unique_ptr<ServerDataSource> Source(const std::string& url) {
    return std::make_unique<ServerDataSource>(
        ServerConnectionParameters(U8(url).Text(), U8("alice").Text(), U8("secret").Text(), nullptr,
                                   std::make_unique<FileLocation>(U8(Directory().Path()).Text())));
  }

  // The system store trusts no test certificate.
  ScopedEnvironment certFile_{"SSL_CERT_FILE",
                              (TestCertificateDirectory() + "/other-ca.pem").c_str()};
};

// The operator says yes, but the certificate cannot be written: the error
// reaches the program's end as an unexpected one (exit code -1), the
// certificate stored before stays whole and no temporary file is left.
TEST_F(TrustDialogueTest, ARefusedTrustFileWriteIsAnUnexpectedError) {
  TestServer server;
  auto source = Source(server.Url(""));
  const std::string trust = Directory().Path("127.0.0.1");
  std::filesystem::create_directories(trust);
  const std::string old = ReadText(TestCertificateDirectory() + "/trust/pinned.pem");
  WriteText(trust + "/CustomSSLCertificate.crt", old);

  RedirectedStream input(Directory(), 0, "y\n");
  RedirectedStream error(Directory(), 2);
  // The rename that would put the written file in place: the prompt's own
  // output is a write too.
  win32::InjectFault(win32::FaultPoint::Rename, ENOSPC);
  int code = 0;
  try {
    ConfirmServerTrust(*source, U8("the error").Text(), true, false);
  } catch (const FileIOError&) {
    code = ReportUnexpectedError();
  }
  EXPECT_EQ(code, -1);
  EXPECT_NE(error.Text().find("An unexpected error occurred : "), std::string::npos)
      << error.Text();
  EXPECT_EQ(ReadText(trust + "/CustomSSLCertificate.crt"), old);
  EXPECT_EQ(EntryNames(trust), std::vector<std::string>{"CustomSSLCertificate.crt"});
  EXPECT_TRUE(server.Log().empty());
}

}  // namespace
