/*
 * Checks how connection parameters become request settings and request headers, without sending a
 * request. Most tests build ServerConnectionParameters, give them to a ServerDataSource and
 * compare what RequestSettings or the header methods return. Timeouts also depend on client
 * settings in the registry, so that test fills a private hive before it builds the source. The
 * copy test works on the parameters alone, because it is about which members are shared and which
 * are owned.
 */
#include "server/server_data_source.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "http/send_headers.h"
#include "win32/registry.h"
#include "base/registry/registry_value_access.h"
#include "server/session_token.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"
#include "tests/win32/registry_test_support.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }
std::string StringOf(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// A client setting of the agent, as the settings store keeps it.
void SetClientSetting(const std::string& name, const std::string& value) {
  // Each setting has a key of its own, and its data sits in that key under the name "value".
  const std::string key = "Software\\Quillon\\TessaryClient\\Settings\\Client\\" + name;
  // ASSERT_TRUE returns from this helper only: after a failure the calling test goes on, already
  // marked as failed.
  ASSERT_TRUE(Windows::SetRegistryString(win32::HKEY_LOCAL_MACHINE, Text(key), "value", Text(value)));
}

ServerConnectionParameters UserParameters(const std::string& url, const std::string& user,
                                          const std::string& password, const char* token = nullptr) {
  // A null token means no session token at all, while any other text, even an empty one, makes
  // one.
  SessionTokenPtr session = token == nullptr ? nullptr : std::make_unique<SessionToken>(Text(token));
  return ServerConnectionParameters(Text(url), Text(user), Text(password), std::move(session), nullptr);
}

// The headers of a map as (name, values) in name order.
std::map<std::string, std::vector<std::string>> Entries(const HTTPHeaderMap& headers) {
  std::map<std::string, std::vector<std::string>> entries;
  for (const auto& [name, values] : headers) {
    // A name with no values gets no entry, and repeated values keep their order.
    for (const auto& value : values) entries[StringOf(name)].push_back(StringOf(value));
  }
  return entries;
}

class DataSourceTest : public testing::Test {
 protected:
  void SetUp() override { SetUpCryptoForTests(); }
  PrivateRegistry registry_;  // an empty hive unless a test fills it
};

}  // namespace

TEST_F(DataSourceTest, SettingsTakeCredentialsOnlyWithAUser) {
  // The user decides: alice goes into the credentials even with an empty password.
  ServerDataSource withUser(UserParameters("https://server", "alice", ""));
  auto settings = withUser.RequestSettings();
  EXPECT_EQ(StringOf(settings->m_credentials.m_user), "alice");
  EXPECT_TRUE(settings->m_credentials.m_password.IsEmpty());

  // Without a user the password is dropped too, so neither reaches the settings.
  ServerDataSource noUser(UserParameters("https://server", "", "secret"));
  settings = noUser.RequestSettings();
  EXPECT_TRUE(settings->m_credentials.m_user.IsEmpty());
  EXPECT_TRUE(settings->m_credentials.m_password.IsEmpty());
  // The user of a Kerberos login names its session only: libcurl gets no
  // user to send as Basic.
  ServerDataSource kerberos(ServerConnectionParameters(Text("https://server"), Text("alice@OXL.TEST"),
                                                       ServicePrincipalName(Text("HTTP/server")), nullptr,
                                                       nullptr));
  settings = kerberos.RequestSettings();
  EXPECT_TRUE(settings->m_credentials.m_user.IsEmpty());
  EXPECT_TRUE(settings->m_credentials.m_password.IsEmpty());
  EXPECT_EQ(StringOf(kerberos.Parameters().m_user), "alice@OXL.TEST");
}

TEST_F(DataSourceTest, SettingsCarryTheCertificateCheckAndNoHostCheck) {
  ServerDataSource source(UserParameters("https://server", "", ""));
  const auto settings = source.RequestSettings();
  EXPECT_NE(settings->m_verifyCallback, nullptr);
  // The context is the address of the source itself, so the source has to stay alive and in place
  // while a handshake can still use these settings.
  EXPECT_EQ(settings->m_verifyContext, &source);
  // The host comparison is off in the settings while the peer check stays on; the trust store
  // tests show VerifyServerCertificate comparing the host itself.
  EXPECT_FALSE(settings->m_verifyHost);
  EXPECT_TRUE(settings->m_verifyPeer);
  EXPECT_TRUE(settings->m_keepProxyConnection);
  EXPECT_FALSE(settings->m_requireTLS13);
}

TEST_F(DataSourceTest, ClientTLSOnlyWithAllFourCertificates) {
  X509* a = X509_new();
  X509* b = X509_new();
  X509* c = X509_new();
  EVP_PKEY* key = EVP_PKEY_new();
  ServerConnectionParameters parameters = UserParameters("https://server", "", "");
  parameters.m_extraTrustedCertificate = a;
  parameters.m_clientCertificate = b;
  parameters.m_clientKey = key;
  {
    // With three of the four set, the settings take none of them rather than a partial set.
    ServerDataSource three(parameters);
    const auto settings = three.RequestSettings();
    EXPECT_EQ(settings->m_clientCertificate, nullptr);
    EXPECT_EQ(settings->m_extraTrustedCertificate, nullptr);
    EXPECT_EQ(settings->m_clientKey, nullptr);
  }
  parameters.m_extraChainCertificate = c;
  {
    ServerDataSource four(parameters);
    const auto settings = four.RequestSettings();
    EXPECT_EQ(settings->m_clientCertificate, b);
    EXPECT_EQ(settings->m_extraTrustedCertificate, a);
    EXPECT_EQ(settings->m_clientKey, key);
    EXPECT_EQ(settings->m_extraChainCertificate, c);
  }
  // The test owns these objects and frees each once. The parameters are destroyed only after this,
  // so their destructor must leave the pointers alone.
  X509_free(a);
  X509_free(b);
  X509_free(c);
  EVP_PKEY_free(key);
}

TEST_F(DataSourceTest, TimeoutsComeFromTheAgentSettings) {
  struct Case {
    std::map<std::string, std::string> stored;
    std::int64_t idleSeconds;
    std::int64_t connectSeconds;
  };
  // Idle time defaults to 600 seconds and connect time to 10. When both connect settings are
  // stored, _VOQData_Comm_ConnectTimeoutSeconds wins: 7 is used, not 25.
  const Case cases[] = {
      {{}, 600, 10},
      {{{"_HTTPRequestSender_Connect_TimeoutSeconds", "25"}}, 600, 25},
      {{{"_HTTPRequestSender_Connect_TimeoutSeconds", "25"}, {"_VOQData_Comm_ConnectTimeoutSeconds", "7"}},
       600, 7},
      {{{"_VOQData_Comm_TimeoutSeconds", "1"}}, 1, 10},
      {{{"_VOQData_Comm_TimeoutSeconds", "4294967295"}}, 4294967295LL, 10},  // no overflow
      {{{"_VOQData_Comm_TimeoutSeconds", "ten"}}, 600, 10},  // not a number: the default
  };
  for (const Case& c : cases) {
    // A fresh hive for each row keeps one row's settings out of the next. It has to exist before
    // the settings are written and last until they are read.
    PrivateRegistry registry;
    for (const auto& [name, value] : c.stored) SetClientSetting(name, value);
    ServerDataSource source(UserParameters("https://server", "", ""));
    const auto settings = source.RequestSettings();
    // The settings hold microseconds: 1 second becomes 1000000, and 4294967295 seconds become
    // 4294967295000000, which needs 64 bits.
    EXPECT_EQ(settings->m_idleTimeout, c.idleSeconds * 1000000) << c.stored.size();
    EXPECT_EQ(settings->m_connectTimeout, c.connectSeconds * 1000000) << c.stored.size();
  }
}

TEST_F(DataSourceTest, RedirectsAreFollowedOnlyWithoutCredentials) {
  struct Case {
    const char* what;
    ServerConnectionParameters parameters;
    bool follow;
  };
  // A session token, a user, a bearer token or a principal each stops redirects on its own. A
  // password without a user does not, since the settings drop it, and neither does the Windows
  // first step.
  const Case cases[] = {
      {"nothing", ServerConnectionParameters(Text("https://s"), nullptr, nullptr), true},
      {"password without user", UserParameters("https://s", "", "secret"), true},
      {"session token", UserParameters("https://s", "", "", "token"), false},
      {"user", UserParameters("https://s", "alice", "secret"), false},
      {"bearer token", ServerConnectionParameters(Text("https://s"), BearerToken{"abc"}, nullptr, nullptr),
       false},
      {"principal", ServerConnectionParameters(Text("https://s"), Text(""), ServicePrincipalName(Text("HTTP/s")),
                                               nullptr, nullptr),
       false},
      {"windows first step", ServerConnectionParameters(Text("https://s"), true, nullptr, nullptr), true},
  };
  for (const Case& c : cases) {
    ServerDataSource source(c.parameters);
    EXPECT_EQ(source.RequestSettings()->m_followRedirects, c.follow) << c.what;
  }
}

TEST_F(DataSourceTest, ServerHostIsTheURLsHostOrTheWholeText) {
  // The port and path are cut off, but an IPv6 address keeps its brackets, and the colons inside
  // them do not end the host.
  const std::pair<const char*, const char*> cases[] = {
      {"https://server.example.com:52311", "server.example.com"},
      {"https://server.example.com:52311/api", "server.example.com"},
      {"https://[::1]:52311", "[::1]"},
      {"server.example.com", "server.example.com"},  // no "//": the whole text
  };
  for (const auto& [url, host] : cases) {
    ServerDataSource source(ServerConnectionParameters(Text(url), nullptr, nullptr));
    EXPECT_EQ(StringOf(source.ServerHost()), host) << url;
  }
}

TEST_F(DataSourceTest, CopiedParametersShareCertificatesAndOwnTheirOtherMembers) {
  ServerConnectionParameters original(Text("https://s"), Text("u"), ServicePrincipalName(Text("HTTP/s:1/x")),
                                      std::make_unique<SessionToken>(Text("token")),
                                      std::make_unique<FileLocation>(Text("/data")));
  // The constructor used here takes a principal, so the bearer token is set on the member
  // directly.
  original.m_bearerToken = std::make_unique<BearerToken>(BearerToken{"bearer"});
  X509* certificate = X509_new();
  // One object stands in two members and the test frees it once at the end, so neither the
  // original nor the copy may free it.
  original.m_clientCertificate = certificate;
  original.m_customTrustCertificate = certificate;

  ServerConnectionParameters copy(original);
  EXPECT_EQ(copy.m_clientCertificate, certificate);
  EXPECT_EQ(copy.m_customTrustCertificate, certificate);
  ASSERT_NE(copy.m_sessionToken, nullptr);
  EXPECT_NE(copy.m_sessionToken.get(), original.m_sessionToken.get());
  EXPECT_NE(copy.m_trustLocationBase.get(), original.m_trustLocationBase.get());
  EXPECT_NE(copy.m_principalName.get(), original.m_principalName.get());
  EXPECT_NE(copy.m_bearerToken.get(), original.m_bearerToken.get());
  // The original is emptied before the copy is read, so the checks below hold only if the copy's
  // members do not lean on the original's.
  original.m_sessionToken.reset();
  original.m_principalName.reset();
  original.m_bearerToken.reset();
  original.m_trustLocationBase.reset();
  EXPECT_EQ(StringOf(copy.m_sessionToken->Text()), "token");
  EXPECT_EQ(StringOf(copy.m_principalName->Text()), "HTTP/s:1/x");
  EXPECT_EQ(StringOf(copy.m_bearerToken->token), "bearer");
  EXPECT_EQ(StringOf(copy.m_trustLocationBase->TextRange()), "/data");
  X509_free(certificate);
}

TEST_F(DataSourceTest, RequestHeaders) {
  ServerDataSource plain(ServerConnectionParameters(Text("https://s"), nullptr, nullptr));
  using Entries_ = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(Entries(plain.BaseRequestHeaders()),
            (Entries_{{"Accept", {"application/octet-stream"}}, {"Accept-Encoding", {"identity"}}}));
  // The API headers are the base headers plus DatabaseVersion.
  EXPECT_EQ(Entries(plain.APIRequestHeaders()),
            (Entries_{{"Accept", {"application/octet-stream"}},
                      {"Accept-Encoding", {"identity"}},
                      {"DatabaseVersion", {"Tessary 11.113"}}}));

  // The true argument is the Windows first step of the redirect table, and it gives PrincipalName
  // the value "get".
  ServerConnectionParameters all(Text("https://s"), true, std::make_unique<SessionToken>(Text("session?")),
                                 nullptr);
  // Compression changes Accept-Encoding from identity to deflate.
  all.m_compression = true;
  all.m_mutualTLS = true;
  ServerDataSource full(all);
  EXPECT_EQ(Entries(full.BaseRequestHeaders()),
            (Entries_{{"Accept", {"application/octet-stream"}},
                      {"Accept-Encoding", {"deflate"}},
                      {"PrincipalName", {"get"}},
                      {"SessionToken", {"c2Vzc2lvbj8="}},  // RFC 4648 Base64, padded
                      {"x-voq-varrow-mtls-authenticated", {"true"}}}));
}
