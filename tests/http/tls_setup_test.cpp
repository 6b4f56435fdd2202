#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "http/curl_error.h"
#include "http/http_request_sender.h"
#include "http/proxy_authentication.h"
#include "http/tls_context_setup.h"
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

// SSL_CERT_FILE, the system's CA file that a TLS proxy is verified against,
// names the file for the object's life.
class SystemCAFile {
 public:
  explicit SystemCAFile(const std::string& file) {
    const char* value = std::getenv("SSL_CERT_FILE");
    if (value != nullptr) saved_ = std::make_unique<std::string>(value);
    setenv("SSL_CERT_FILE", file.c_str(), 1);
  }
  ~SystemCAFile() {
    if (saved_ == nullptr) {
      unsetenv("SSL_CERT_FILE");
    } else {
      setenv("SSL_CERT_FILE", saved_->c_str(), 1);
    }
  }

 private:
  std::unique_ptr<std::string> saved_;
};

// A TLS proxy on 127.0.0.1 with the test server's certificate, which the
// test root issued for that address.
std::vector<std::string> TLSProxyOptions() {
  const std::string certs = TestCertificateDirectory();
  return {"--cert", certs + "/server.pem", "--key", certs + "/server.key"};
}

// How a transfer failed: its code (0: it did not), and whether the failure
// was the proxy's.
struct Failure {
  int code = 0;
  bool atProxy = false;
  std::string text;
};

template <class Call>
Failure FailureOf(Call call) {
  try {
    call();
  } catch (const curl::Error& error) {
    return {error.TransferCode(), error.AtProxy(),
            std::string(error.Message().begin(), error.Message().end())};
  }
  return {};
}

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

// libcurl reads the proxy variables as it connects, not when the request
// starts: a program whose other thread sets https_proxy in between gets a
// TLS proxy the sender did not see named. Its TLS is still the proxy's,
// verified as the proxy against the system's CA file, never as the server,
// and the address libcurl names, the proxy's, is not taken for the server's.
TEST_F(TLSTest, ATLSProxyNamedAfterTheRequestStartedIsVerifiedAsTheProxy) {
  LoopbackProxy proxy(TLSProxyOptions());
  const struct {
    const char* when;  // the variable is set: before the request, between, never
    const char* systemCAFile;
    int code;
    bool atProxy;
    std::size_t tunnels;
  } cases[] = {
      {"before", "ca.pem", 0, false, 1},
      {"between", "ca.pem", 0, false, 1},
      {"never", "ca.pem", 0, false, 0},
      // A proxy the system does not trust is refused as the proxy.
      {"between", "other-ca.pem", 60, true, 0},
      {"before", "other-ca.pem", 60, true, 0},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.when) + " " + c.systemCAFile;
    const SystemCAFile systemCAFile(TestCertificateDirectory() + "/" + c.systemCAFile);
    const ProxyEnvironment environment;
    if (std::string(c.when) == "before") setenv("https_proxy", proxy.Url().c_str(), 1);
    const std::size_t tunnels = proxy.Requests().size();
    const std::unique_ptr<HTTPRequestSettings> settings = TrustingSettings();
    HTTPRequestSender sender(*settings);
    const Failure failure = FailureOf([&] {
      sender.StartRequest(HTTPMethod::GET, UTextRange<UTF8>(std::string_view(server_->Url("/echo"))));
      if (std::string(c.when) == "between") {
        std::thread([&] { setenv("https_proxy", proxy.Url().c_str(), 1); }).join();
      }
      sender.BeginBody(0);
      sender.EndRequest();
      EXPECT_EQ(sender.ResponseReader().StatusCode(), 200u) << label;
      const CopiedUString<UTF8> address = sender.ConnectedAddress();
      EXPECT_EQ(std::string(address.begin(), address.end()), c.tunnels == 0 ? "127.0.0.1" : "")
          << label;
    });
    EXPECT_EQ(failure.code, c.code) << label << ": " << failure.text;
    EXPECT_EQ(failure.atProxy, c.atProxy) << label;
    EXPECT_EQ(proxy.Requests().size() - tunnels, c.tunnels) << label;
  }
}

// Inside a TLS proxy's tunnel a server certificate that a check refuses is
// the server's refusal, 60, as straight or through a plain proxy: OpenSSL's
// own check against the CA file as much as the settings' callback.
TEST_F(TLSTest, AServerRefusedInsideATLSProxysTunnelIsTheServersRefusal) {
  const SystemCAFile systemCAFile(TestCertificateDirectory() + "/ca.pem");
  const ProxyEnvironment environment;
  LoopbackProxy tlsProxy(TLSProxyOptions());
  LoopbackProxy plainProxy;
  Verdict no{false};
  for (const std::string& route : {std::string(), plainProxy.Url(), tlsProxy.Url()}) {
    HTTPRequestSettings caFile;
    caFile.m_caFile = std::make_unique<FileLocation>(Location(TestCertificateDirectory() + "/other-ca.pem"));
    HTTPRequestSettings callback;
    callback.m_verifyCallback = &Decide;
    callback.m_verifyContext = &no;
    const std::unique_ptr<HTTPRequestSettings> trusting = TrustingSettings();
    for (HTTPRequestSettings* settings : {&caFile, &callback, trusting.get()}) {
      settings->m_proxy = CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(route)));
      HTTPRequestSender sender(*settings);
      const Failure failure =
          FailureOf([&] { Exchange(sender, HTTPMethod::GET, server_->Url("/echo")); });
      EXPECT_EQ(failure.code, settings == trusting.get() ? 0 : 60) << route << ": " << failure.text;
      EXPECT_FALSE(failure.atProxy) << route;
    }
  }
}

namespace {

using ContextPtr = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

ContextPtr NewClientContext() { return ContextPtr(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free); }

}  // namespace

// Whose context libcurl made, by the highest version libcurl writes on it:
// none for the server's, TLS 1.3 for the proxy's. What the system's
// configuration may set on both (the lowest version, options such as no
// empty fragments) changes nothing.
TEST(TLSContextOwner, TheHighestVersionLibcurlWritesAlone) {
  const struct {
    const char* what;
    int minimum;  // 0: none set
    int maximum;
    TLSContextOwner owner;
  } cases[] = {
      {"the server's, as libcurl makes it", 0, 0, TLSContextOwner::kServer},
      {"the server's, a minimum from the system", TLS1_2_VERSION, 0, TLSContextOwner::kServer},
      {"the server's, TLS 1.3 at least from the system", TLS1_3_VERSION, 0, TLSContextOwner::kServer},
      {"the proxy's", TLS1_2_VERSION, TLS1_3_VERSION, TLSContextOwner::kProxy},
      {"the proxy's, no minimum from the system", 0, TLS1_3_VERSION, TLSContextOwner::kProxy},
      {"the proxy's, TLS 1.3 at least from the system", TLS1_3_VERSION, TLS1_3_VERSION,
       TLSContextOwner::kProxy},
      // Highest versions the sender asks for neither.
      {"TLS 1.2 at most", TLS1_2_VERSION, TLS1_2_VERSION, TLSContextOwner::kUnknown},
      {"TLS 1.1 at most", 0, TLS1_1_VERSION, TLSContextOwner::kUnknown},
      {"TLS 1.0 at most", 0, TLS1_VERSION, TLSContextOwner::kUnknown},
  };
  for (const auto& c : cases) {
    // Without and with every bug work-around (the configuration's
    // "Options = Bugs"), no empty fragments among them.
    for (const bool bugs : {false, true}) {
      const ContextPtr context = NewClientContext();
      ASSERT_NE(context, nullptr);
      if (c.minimum != 0) SSL_CTX_set_min_proto_version(context.get(), c.minimum);
      SSL_CTX_set_max_proto_version(context.get(), c.maximum);
      SSL_CTX_clear_options(context.get(), SSL_OP_DONT_INSERT_EMPTY_FRAGMENTS);
      if (bugs) SSL_CTX_set_options(context.get(), SSL_OP_ALL);
      EXPECT_EQ(TLSContextOwnerOf(context.get()), c.owner) << c.what << ", bug work-arounds " << bugs;
    }
  }
}

// The lowest version the system's configuration left on a context is raised
// to the sender's (TLS 1.2, or 1.3 when required), never lowered: on the
// server's context and on a TLS proxy's alike.
TEST(TLSContextSetUp, TheLowestVersionIsRaisedNeverLowered) {
  const struct {
    int fromSystem;  // 0: none set
    bool requireTLS13;
    int lowest;
  } cases[] = {
      {0, false, TLS1_2_VERSION},
      {TLS1_VERSION, false, TLS1_2_VERSION},
      {TLS1_1_VERSION, false, TLS1_2_VERSION},
      {TLS1_2_VERSION, false, TLS1_2_VERSION},
      {TLS1_3_VERSION, false, TLS1_3_VERSION},  // kept: TLS 1.2 is not offered
      {0, true, TLS1_3_VERSION},
      {TLS1_2_VERSION, true, TLS1_3_VERSION},
      {TLS1_3_VERSION, true, TLS1_3_VERSION},
  };
  for (const auto& c : cases) {
    for (const bool proxy : {false, true}) {
      const ContextPtr context = NewClientContext();
      ASSERT_NE(context, nullptr);
      if (c.fromSystem != 0) SSL_CTX_set_min_proto_version(context.get(), c.fromSystem);
      HTTPRequestSettings settings;
      settings.m_requireTLS13 = c.requireTLS13;
      if (proxy) {
        SetUpProxyTLSContext(context.get(), settings);
      } else {
        SetUpTLSContext(context.get(), settings);
      }
      EXPECT_EQ(SSL_CTX_get_min_proto_version(context.get()), c.lowest)
          << "system " << std::hex << c.fromSystem << ", TLS 1.3 required " << c.requireTLS13
          << ", proxy " << proxy;
    }
  }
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
