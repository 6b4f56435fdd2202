#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "http/curl_error.h"
#include "http/http_request_sender.h"
#include "http/proxy_authentication.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

FileLocation Location(const std::string& path) { return FileLocation(UTextRange<UTF8>(std::string_view(path))); }

class TLSTest : public TestServerSuite<> {
 protected:
  // The code and text of the failure of a GET of /echo, 0 when it passed.
  std::pair<int, std::string> Get(const HTTPRequestSettings& settings) {
    HTTPRequestSender sender(settings);
    return CurlFailure([&] { Exchange(sender, HTTPMethod::GET, server_->Url("/echo")); });
  }
};

struct Verdict {
  bool accept;
  int calls = 0;
  X509* leaf = nullptr;
};

bool Decide(X509_STORE_CTX* storeContext, void* context) {
  auto& verdict = *static_cast<Verdict*>(context);
  ++verdict.calls;
  verdict.leaf = X509_STORE_CTX_get0_cert(storeContext);
  return verdict.accept;
}

bool Throw(X509_STORE_CTX*, void*) { throw std::runtime_error("no"); }

}  // namespace

TEST_F(TLSTest, OpenSSLVerifiesAgainstTheCAFileWhenNoCallbackIsSet) {
  EXPECT_EQ(Get(*TrustingSettings()).first, 0);
  // An empty file or a directory is not given to libcurl: no CA, no trust.
  TemporaryDirectory directory;
  const std::string empty = directory.Path() + "/empty.pem";
  std::ofstream{empty};
  for (const std::string& path : {empty, directory.Path(), directory.Path() + "/missing.pem"}) {
    HTTPRequestSettings settings;
    settings.m_caFile = std::make_unique<FileLocation>(Location(path));
    EXPECT_EQ(Get(settings).first, 60) << path;
  }
  HTTPRequestSettings other;
  other.m_caFile = std::make_unique<FileLocation>(Location(TestCertificateDirectory() + "/other-ca.pem"));
  EXPECT_EQ(Get(other).first, 60);
  other.m_verifyPeer = false;
  EXPECT_EQ(Get(other).first, 0);
}

TEST_F(TLSTest, TheVerificationCallbackDecidesInsteadOfOpenSSL) {
  HTTPRequestSettings settings;  // no CA file: OpenSSL alone would refuse
  Verdict yes{true};
  settings.m_verifyCallback = &Decide;
  settings.m_verifyContext = &yes;
  EXPECT_EQ(Get(settings).first, 0);
  EXPECT_EQ(yes.calls, 1);

  Verdict no{false};
  settings.m_verifyContext = &no;
  const auto [code, text] = Get(settings);
  EXPECT_EQ(code, 60);
  EXPECT_NE(text.find("HTTP Error 60: SSL peer certificate or SSH remote key was not OK"),
            std::string::npos)
      << text;
  EXPECT_EQ(no.calls, 1);

  settings.m_verifyCallback = &Throw;
  EXPECT_EQ(Get(settings).first, 60);
}

TEST_F(TLSTest, ATLS11OnlyServerIsRefused) {
  // OpenSSL 3.0 allows TLS 1.1 only at security level 0; the server is
  // first shown to take a TLS 1.1 client, so that the refusal below is the
  // sender's own minimum version.
  const std::string certs = TestCertificateDirectory();
  auto start = [&] {
    auto server = std::make_unique<ChildProcess>(std::vector<std::string>{
        "openssl", "s_server", "-accept", "127.0.0.1:0", "-naccept", "1", "-tls1_1", "-cipher",
        "DEFAULT@SECLEVEL=0", "-cert", certs + "/server.pem", "-key", certs + "/server.key", "-www"});
    const std::string accept = server->ReadLineContaining("ACCEPT");
    return std::make_pair(std::move(server), accept.substr(accept.rfind(':') + 1));
  };
  {
    auto [server, port] = start();
    ASSERT_FALSE(port.empty());
    TemporaryDirectory directory;
    const std::string output = directory.Path() + "/s_client.txt";
    RunProgram({"openssl", "s_client", "-connect", "127.0.0.1:" + port, "-tls1_1", "-cipher",
                "DEFAULT@SECLEVEL=0", "-CAfile", certs + "/ca.pem"},
               output);
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Protocol  : TLSv1.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Cipher is (NONE)"), std::string::npos) << text;
  }
  auto [server, port] = start();
  HTTPRequestSettings settings;
  settings.m_verifyPeer = false;
  HTTPRequestSender sender(settings);
  const auto [code, text] = CurlFailure([&] {
    Exchange(sender, HTTPMethod::GET, "https://127.0.0.1:" + port + "/");
  });
  EXPECT_EQ(code, 35) << text;
}

TEST(ProxyAuthentication, MaskOfTheMethodList) {
  enum Outcome { kMask, kNoMethod, kNotInFips };
  struct Case {
    const char* methods;
    bool fips;
    Outcome outcome;
    std::uint32_t mask;
    bool credentialsInURL = false;
  };
  const Case cases[] = {
      {"", false, kMask, 0xFFFFFEEF},
      {"", true, kMask, 0xFFFFFEED},
      {"basic", false, kMask, 1},
      {" Basic , NTLM,,negotiate ", false, kMask, 1 | 8 | 4},
      {"digest,digest_ie", false, kMask, 2 | 16},
      {"digest, basic", true, kMask, 1},
      {"kerberos,spnego", false, kNoMethod, 0},  // only unknown words
      {",", false, kNoMethod, 0},
      {"digest,DIGEST_IE", true, kNotInFips, 0},  // nothing left in FIPS mode
      // Credentials in the proxy's URL: the methods that send them, unless
      // the list names its own.
      {"", false, kMask, 1 | 2, true},
      {"", true, kMask, 1, true},
      {"ntlm,negotiate", false, kMask, 8 | 4, true},
      {"digest", true, kNotInFips, 0, true},
  };
  for (const Case& c : cases) {
    const UTextRange<UTF8> methods(c.methods);
    switch (c.outcome) {
      case kMask:
        EXPECT_EQ(ProxyAuthenticationMask(methods, c.fips, c.credentialsInURL), c.mask)
            << c.methods << " " << c.credentialsInURL;
        break;
      case kNoMethod:
        EXPECT_THROW(ProxyAuthenticationMask(methods, c.fips), NoProxyAuthenticationMethodError)
            << c.methods;
        break;
      case kNotInFips:
        EXPECT_THROW(ProxyAuthenticationMask(methods, c.fips, c.credentialsInURL),
                     FIPSNotSupportedAuthenticationMethodError)
            << c.methods;
        break;
    }
  }
  EXPECT_STREQ(NoProxyAuthenticationMethodError().what(),
               "The proxy authentication method set is not valid.");
  EXPECT_STREQ(FIPSNotSupportedAuthenticationMethodError().what(),
               "The proxy authentication method set is not supported in fips mode.");
}

TEST(ProxyAuthentication, CredentialsInTheProxyURL) {
  const struct {
    const char* proxy;
    bool credentials;
  } cases[] = {
      {"http://pu:pp@127.0.0.1:3128", true},
      {"pu:pp@proxy", true},
      {"https://pu@proxy/", true},
      {"http://:pp@proxy", true},
      {"socks5h://p%40u:pp@proxy", true},
      {"http://127.0.0.1:3128", false},
      {"proxy:3128", false},
      {"http://:@proxy", false},  // nothing given
      {"http://proxy/a@b", false},  // not before the host
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProxyURLHasCredentials(c.proxy), c.credentials) << c.proxy;
  }
}
