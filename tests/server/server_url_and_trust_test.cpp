// The server URL, the error document and the trust directory of a server.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/log/requirement_failure.h"
#include "base/strings/file_name.h"
#include "server/normalize_server_url.h"
#include "server/server_data_source.h"
#include "server/server_error_message.h"
#include "server/server_trust.h"
#include "tests/http/sender_test_support.h"
#include "url/url_errors.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }
std::string StringOf(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

TEST(NormalizeServerURLTest, SchemeAndPort) {
  const struct {
    const char* server;
    const char* url;
  } cases[] = {
      {"server", "https://server:52311"},
      {"server:8443", "https://server:8443"},
      {"http://server", "https://server:52311"},
      {"https://server:1/x?y", "https://server:1/x?y"},
      {"HTTPS://server", "https://server:52311"},  // the scheme in any case
      {"Http://Server:2", "https://Server:2"},
      {"https://server/a@b?c@d", "https://server:52311/a@b?c@d"},  // no user information
      {"[::1]:8443", "https://[::1]:8443"},
      {"server:", "https://server:52311"},  // an empty port is none
      {"::1", "https://[::1]:52311"},       // an IPv6 address without brackets
      {"https://[::1]", "https://[::1]:52311"},
      // What follows the authority of a bare server name is not part of it.
      {"evil.example/x@good.example", "https://evil.example:52311"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringOf(NormalizeServerURL(Text(c.server)).Text()), c.url) << c.server;
  }
  // A colon behind the host starts the port, with or without the scheme.
  for (const char* bad : {"server:abc", "https://server:8a", "HTTPS://h:-1", "server::",
                          "https://server::", "server:1:2", "https://server:1:2",
                          // An IPv4 address followed by colons is no IPv6 address.
                          "127.0.0.1::", "127.0.0.1:47321:", "deadbeef::"}) {
    EXPECT_THROW(NormalizeServerURL(Text(bad)), InvalidPortNumber) << bad;
  }
  // User information is refused, whatever else the text holds.
  for (const char* bad : {"user@server", "bob:hunter2@server:1", "@server", "b\xc3\xb8" "b@server",
                          "https://bob:hunter2@server", "HTTP://bob@server:abc/x", "bob@server/x"}) {
    EXPECT_TRUE(HasUserInformation(Text(bad))) << bad;
    EXPECT_THROW(NormalizeServerURL(Text(bad)), UserInfoInServerURL) << bad;
  }
}

TEST(ServerErrorMessageTest, DocumentsAndEverythingElse) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {R"({"exceptiontype":"E","format":"{a} and {b}","arguments":["x","y"]})", "x and y"},
      {R"({"format":"no type {a}{_crlf}","arguments":["x"]})", "no type x\r\n"},
      {R"({"format":"{a}","arguments":["x"],"other":1})", "x"},
      // Raw body: too many or too few arguments, a missing or mistyped member.
      {R"({"format":"{a}","arguments":["x","y"]})", nullptr},
      {R"({"format":"{a} {b}","arguments":["x"]})", nullptr},
      {R"({"format":"plain"})", nullptr},
      {R"({"exceptiontype":7,"format":"{a}","arguments":["x"]})", nullptr},
      {R"({"format":"{a}","arguments":[1]})", nullptr},
      {R"({"Format":"{a}","arguments":["x"]})", nullptr},
      {"not json", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringOf(ServerErrorMessage(Text(c.body)).Text()), c.message ? c.message : c.body)
        << c.body;
  }
}

TEST(ReplaceFileNameCharactersTest, TheNineCharacters) {
  EXPECT_EQ(StringOf(ReplaceFileNameCharacters(Text("a\"b*c/d:e<f>g?h\\i|j.k-l"), '_').Text()),
            "a_b_c_d_e_f_g_h_i_j.k-l");
}

class TrustLocationTest : public testing::Test {
 protected:
  void SetUp() override { SetUpCryptoForTests(); }

  std::string Location(const std::string& url) {
    ServerDataSource source(ServerConnectionParameters(
        Text(url), nullptr, std::make_unique<FileLocation>(Text("/data"))));
    return StringOf(source.TrustLocation().TextRange());
  }
};

TEST_F(TrustLocationTest, OneDirectoryPerHost) {
  EXPECT_EQ(Location("https://[::1]:52311"), "/data/[__1]");
  EXPECT_EQ(Location("https://Srv.Test:52311"), "/data/srv.test");
  EXPECT_EQ(Location("https://a*b%3Fc:1"), "/data/a_b%3fc");
  EXPECT_EQ(Location("no-authority"), "/data/no-authority");
  // An IPv4 address is the address libcurl connects to, however it is
  // written; addresses as libcurl writes them, names and IPv6 literals (their
  // zones kept) stay as typed.
  EXPECT_EQ(Location("https://127.0.0.010:52311"), "/data/127.0.0.8");
  EXPECT_EQ(Location("https://0x7F.1:52311"), "/data/127.0.0.1");
  EXPECT_EQ(Location("https://2130706433:52311"), "/data/127.0.0.1");
  EXPECT_EQ(Location("https://127.0.0.8:52311"), "/data/127.0.0.8");
  EXPECT_EQ(Location("https://localhost.:52311"), "/data/localhost.");
  EXPECT_EQ(Location("https://[fe80::1%25lo]:52311"), "/data/[fe80__1%25lo]");
  EXPECT_THROW(Location("https://:52311"), IllegalFileName);

  ServerDataSource noBase(ServerConnectionParameters(Text("https://h:1"), nullptr, nullptr));
  try {
    noBase.CustomCertificateLocation();
    FAIL() << "no requirement failure";
  } catch (const RequirementFailure& failure) {
    EXPECT_NE(StringOf(failure.Message()).find("ServerDataSource"), std::string::npos);
    EXPECT_NE(StringOf(failure.Message()).find("m_trustLocationBase.IsNotNull()"), std::string::npos);
  }
}

TEST(ServerTrustFolderNameTest, HostsThatCanNameNoFolder) {
  const struct {
    std::string host;
    const char* name;  // nullptr: IllegalFileName; "": IllegalFileNameReserved
  } cases[] = {
      {"Srv.Test", "srv.test"},
      {"a:b", "a_b"},
      {"...", "..."},  // only "." and ".." stand for folders
      {".hidden", ".hidden"},
      {std::string(257, 'h'), nullptr},  // longer than a file name
      {"evil\x1b[31m.example", nullptr},
      {"a\tb", nullptr},
      {"a\nb", nullptr},
      {"", nullptr},
      {".", ""},
      {"..", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    if (c.name == nullptr) {
      EXPECT_THROW(ServerTrustFolderName(Text(c.host)), IllegalFileName);
    } else if (*c.name == '\0') {
      EXPECT_THROW(ServerTrustFolderName(Text(c.host)), IllegalFileNameReserved);
    } else {
      EXPECT_EQ(StringOf(ServerTrustFolderName(Text(c.host)).Text()), c.name);
    }
  }
}

}  // namespace
