// What a sender reuses from one request to the next: a connection (and a
// TLS session) only under the trust it was verified with; and what an
// answer whose body breaks off gives, however its bytes were split.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "http/connection_trust.h"
#include "http/curl_error.h"
#include "http/http_request_sender.h"
#include "http/send_headers.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

FileLocation Location(const std::string& path) { return FileLocation(Text(path)); }

std::string CertificatePath(const char* name) { return TestCertificateDirectory() + "/" + name; }

OpenSSL::X509Ptr ReadCertificate(const char* name) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(CertificatePath(name).c_str(), "r"),
                                                   &std::fclose);
  if (file == nullptr) throw std::runtime_error(std::string("no ") + name);
  return OpenSSL::X509Ptr(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
}

OpenSSL::EVPKeyPtr ReadKey(const char* name) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(CertificatePath(name).c_str(), "r"),
                                                   &std::fclose);
  if (file == nullptr) throw std::runtime_error(std::string("no ") + name);
  return OpenSSL::EVPKeyPtr(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
}

// A verify context that counts the chains it is asked about: one per full
// handshake (a reused connection or a resumed session asks nothing).
struct Judge {
  bool accept;
  int asked = 0;
};

bool Decide(X509_STORE_CTX*, void* context) {
  auto& judge = *static_cast<Judge*>(context);
  ++judge.asked;
  return judge.accept;
}

bool DecideToo(X509_STORE_CTX* storeContext, void* context) { return Decide(storeContext, context); }

// The system's certificates decide, read at the handshake from where
// SSL_CERT_FILE and SSL_CERT_DIR say, as the server check reads them.
bool SystemStoreDecides(X509_STORE_CTX* storeContext, void* context) {
  ++static_cast<Judge*>(context)->asked;
  OpenSSL::X509StorePtr store(X509_STORE_new());
  X509_STORE_set_default_paths(store.Get());
  X509_STORE_CTX* check = X509_STORE_CTX_new();
  X509_STORE_CTX_init(check, store.Get(), X509_STORE_CTX_get0_cert(storeContext),
                      X509_STORE_CTX_get0_untrusted(storeContext));
  const bool verified = X509_verify_cert(check) == 1;
  X509_STORE_CTX_free(check);
  return verified;
}

// Sets a variable (or removes it, for nullopt) for the object's life.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Canned answers of the suite's server: an answer that closes its
// connection, and answers whose bodies break off (50 bytes announced, five
// or none sent, then the connection closes).
constexpr char kAnswers[] = R"({
  "GET /close": {"status": 200, "body": "bye", "headers": [["Connection", "close"]]},
  "GET /cut-200": {"raw": "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabcde"},
  "GET /cut-302": {"raw": "HTTP/1.1 302 Found\r\nContent-Length: 50\r\n\r\nabcde"},
  "GET /cut-401": {"raw": "HTTP/1.1 401 Unauthorized\r\nContent-Length: 50\r\n\r\nabcde"},
  "GET /cut-500": {"raw": "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 50\r\n\r\nabcde"},
  "GET /cut-before-body": {"raw": "HTTP/1.1 401 Unauthorized\r\nContent-Length: 50\r\n\r\n"}
})";

class SenderReuseTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetUpCryptoForTests();
    server_ = new TestServer(true, kAnswers);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  // The connections (client ports) of the requests the server logged after
  // the first `since`.
  static std::set<int> Connections(std::size_t since) {
    std::set<int> ports;
    const std::vector<LoggedRequest> log = server_->Log();
    for (std::size_t i = since; i < log.size(); ++i) ports.insert(log[i].clientPort);
    return ports;
  }

  // The code of a GET's failure, 0 when it gave 200.
  static int Get(HTTPRequestSender& sender, const std::string& path) {
    return CurlFailure([&] {
             if (Exchange(sender, HTTPMethod::GET, server_->Url(path)).status != 200) {
               throw std::runtime_error("not 200");
             }
           }).first;
  }

  static inline TestServer* server_ = nullptr;
};

}  // namespace

// Each row changes one part of the trust between two requests of one
// sender; the second request gives what a fresh sender gives, whether the
// first one's connection is still open or the server closed it (a new
// connection that could resume the first one's TLS session). Going back
// to the first settings works as before, and requests under unchanged
// settings share one connection and one handshake.
TEST_F(SenderReuseTest, AConnectionIsUsedOnlyUnderTheTrustItWasVerifiedWith) {
  const OpenSSL::X509Ptr ca = ReadCertificate("ca.pem");
  TemporaryDirectory noCertificates;
  ScopedVariable file("SSL_CERT_FILE", std::nullopt);
  ScopedVariable directory("SSL_CERT_DIR", noCertificates.Path());
  Judge yes{true};
  Judge no{false};
  Judge system{true};
  using Change = std::function<void(HTTPRequestSettings&)>;
  const struct {
    const char* name;
    Change first;
    Change second;
    int code;  // of the second request: 0 for 200
  } rows[] = {
      {"another verify callback",
       [&](HTTPRequestSettings& s) { s.m_verifyCallback = &Decide, s.m_verifyContext = &yes; },
       [&](HTTPRequestSettings& s) { s.m_verifyCallback = &DecideToo, s.m_verifyContext = &no; }, 60},
      {"another verify context",
       [&](HTTPRequestSettings& s) { s.m_verifyCallback = &Decide, s.m_verifyContext = &yes; },
       [&](HTTPRequestSettings& s) { s.m_verifyContext = &no; }, 60},
      {"the extra trusted certificate removed",
       [&](HTTPRequestSettings& s) { s.m_caFile.reset(), s.m_extraTrustedCertificate = ca.Get(); },
       [&](HTTPRequestSettings& s) { s.m_extraTrustedCertificate = nullptr; }, 60},
      {"SSL_CERT_FILE naming a store without the CA",
       [&](HTTPRequestSettings& s) {
         s.m_verifyCallback = &SystemStoreDecides, s.m_verifyContext = &system;
         file.Set(CertificatePath("ca.pem"));
       },
       [&](HTTPRequestSettings&) { file.Set(CertificatePath("other-ca.pem")); }, 60},
      // libcurl compares these itself, as before.
      {"another CA file",
       [&](HTTPRequestSettings&) {},
       [&](HTTPRequestSettings& s) {
         s.m_caFile = std::make_unique<FileLocation>(Location(CertificatePath("other-ca.pem")));
       },
       60},
      {"no check of the peer", [&](HTTPRequestSettings& s) { s.m_caFile.reset(), s.m_verifyPeer = false; },
       [&](HTTPRequestSettings& s) { s.m_verifyPeer = true; }, 60},
      // Nothing of the trust changes.
      {"another user agent",
       [&](HTTPRequestSettings& s) { s.m_verifyCallback = &Decide, s.m_verifyContext = &yes; },
       [&](HTTPRequestSettings& s) { s.m_userAgent = CopiedUString<UTF8>(Text("other")); }, 0},
  };
  // The suite's trusting settings again, on the same object.
  const auto reset = [&](HTTPRequestSettings& s) {
    s.m_caFile = std::make_unique<FileLocation>(Location(CertificatePath("ca.pem")));
    s.m_verifyCallback = nullptr;
    s.m_verifyContext = nullptr;
    s.m_extraTrustedCertificate = nullptr;
    s.m_verifyPeer = true;
    s.m_userAgent = CopiedUString<UTF8>();
    file.Set(std::nullopt);
  };
  for (const auto& row : rows) {
    for (const bool serverCloses : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (serverCloses ? ", the server closes" : ""));
      const std::string path = serverCloses ? "/close" : "/echo";
      yes.asked = no.asked = system.asked = 0;
      HTTPRequestSettings settings;
      reset(settings);
      row.first(settings);
      HTTPRequestSender sender(settings);
      const std::size_t start = server_->Log().size();
      for (int i = 0; i < 3; ++i) ASSERT_EQ(Get(sender, path), 0) << i;
      if (!serverCloses) {
        EXPECT_EQ(Connections(start).size(), 1u);
      }

      row.second(settings);
      const std::size_t second = server_->Log().size();
      EXPECT_EQ(Get(sender, path), row.code);
      if (row.code == 0) {
        if (!serverCloses) {
          // One connection, one handshake for the four requests.
          EXPECT_EQ(Connections(start).size(), 1u);
          EXPECT_EQ(yes.asked, 1);
        }
      } else {
        EXPECT_EQ(server_->Log().size(), second);  // nothing reached the server
        if (settings.m_verifyContext == &no) {
          EXPECT_EQ(no.asked, 1);
        }
        // A fresh sender agrees.
        HTTPRequestSender fresh(settings);
        EXPECT_EQ(Get(fresh, path), row.code);
      }

      // Back under the first trust, the sender goes on.
      reset(settings);
      row.first(settings);
      EXPECT_EQ(Get(sender, path), 0);
    }
  }
}

// Every part of the trust makes two records differ; equal certificates and
// keys in other objects do not, nor do settings outside the trust.
TEST(ConnectionTrustTest, EachPartOfTheTrustCounts) {
  SetUpCryptoForTests();
  const OpenSSL::X509Ptr ca = ReadCertificate("ca.pem");
  const OpenSSL::X509Ptr caAgain = ReadCertificate("ca.pem");
  const OpenSSL::X509Ptr other = ReadCertificate("other-ca.pem");
  const OpenSSL::X509Ptr server = ReadCertificate("server.pem");
  const OpenSSL::EVPKeyPtr key = ReadKey("server.key");
  const OpenSSL::EVPKeyPtr keyAgain = ReadKey("server.key");
  const OpenSSL::EVPKeyPtr otherKey = ReadKey("chain.key");
  ScopedVariable file("SSL_CERT_FILE", std::nullopt);
  ScopedVariable directory("SSL_CERT_DIR", std::nullopt);
  int context = 0;
  int otherContext = 0;
  const auto base = [&](HTTPRequestSettings& s) {
    s.m_caFile = std::make_unique<FileLocation>(Location(CertificatePath("ca.pem")));
    s.m_verifyCallback = &Decide;
    s.m_verifyContext = &context;
    s.m_clientCertificate = server.Get();
    s.m_clientKey = key.Get();
    s.m_extraChainCertificate = ca.Get();
    s.m_extraTrustedCertificate = ca.Get();
  };
  using Change = std::function<void(HTTPRequestSettings&)>;
  const struct {
    const char* name;
    Change change;
    bool same;
  } rows[] = {
      {"nothing", [](HTTPRequestSettings&) {}, true},
      {"equal certificates and key in other objects",
       [&](HTTPRequestSettings& s) {
         s.m_extraTrustedCertificate = s.m_extraChainCertificate = caAgain.Get();
         s.m_clientKey = keyAgain.Get();
       },
       true},
      {"user agent, time-outs, proxy, redirects",
       [](HTTPRequestSettings& s) {
         s.m_userAgent = CopiedUString<UTF8>(UTextRange<UTF8>("x"));
         s.m_idleTimeout = 1;
         s.m_proxy = CopiedUString<UTF8>(UTextRange<UTF8>("http://127.0.0.1:1"));
         s.m_followRedirects = false;
       },
       true},
      {"verify callback", [](HTTPRequestSettings& s) { s.m_verifyCallback = &DecideToo; }, false},
      {"no verify callback", [](HTTPRequestSettings& s) { s.m_verifyCallback = nullptr; }, false},
      {"verify context", [&](HTTPRequestSettings& s) { s.m_verifyContext = &otherContext; }, false},
      {"own revocation check", [](HTTPRequestSettings& s) { s.m_ownRevocationCheck = true; }, false},
      {"client certificate", [&](HTTPRequestSettings& s) { s.m_clientCertificate = other.Get(); }, false},
      {"no client certificate", [](HTTPRequestSettings& s) { s.m_clientCertificate = nullptr; }, false},
      {"client key", [&](HTTPRequestSettings& s) { s.m_clientKey = otherKey.Get(); }, false},
      {"extra chain certificate", [&](HTTPRequestSettings& s) { s.m_extraChainCertificate = other.Get(); },
       false},
      {"extra trusted certificate", [&](HTTPRequestSettings& s) { s.m_extraTrustedCertificate = other.Get(); },
       false},
      {"no extra trusted certificate", [](HTTPRequestSettings& s) { s.m_extraTrustedCertificate = nullptr; },
       false},
      {"strict X.509", [](HTTPRequestSettings& s) { s.m_strictX509 = true; }, false},
      {"TLS 1.3 required", [](HTTPRequestSettings& s) { s.m_requireTLS13 = true; }, false},
      {"unsafe renegotiation", [](HTTPRequestSettings& s) { s.m_allowUnsafeRenegotiation = true; }, false},
      {"connection kept", [](HTTPRequestSettings& s) { s.m_keepConnection = true; }, false},
      {"peer not verified", [](HTTPRequestSettings& s) { s.m_verifyPeer = false; }, false},
      {"host not verified", [](HTTPRequestSettings& s) { s.m_verifyHost = false; }, false},
      {"stapled OCSP answer", [](HTTPRequestSettings& s) { s.m_requestOCSPStatus = true; }, false},
      {"CA file",
       [](HTTPRequestSettings& s) {
         s.m_caFile = std::make_unique<FileLocation>(Location(CertificatePath("other-ca.pem")));
       },
       false},
      {"no CA file", [](HTTPRequestSettings& s) { s.m_caFile.reset(); }, false},
      {"SSL_CERT_FILE", [&](HTTPRequestSettings&) { file.Set(CertificatePath("ca.pem")); }, false},
      {"SSL_CERT_FILE empty", [&](HTTPRequestSettings&) { file.Set(""); }, false},
      {"SSL_CERT_DIR", [&](HTTPRequestSettings&) { directory.Set(TestCertificateDirectory()); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    file.Set(std::nullopt);
    directory.Set(std::nullopt);
    HTTPRequestSettings first;
    base(first);
    const ConnectionTrust before(first);
    HTTPRequestSettings second;
    base(second);
    row.change(second);
    EXPECT_EQ(ConnectionTrust(second) == before, row.same);
    EXPECT_EQ(before == ConnectionTrust(second), row.same);
  }
}

// An answer whose body breaks off gives its status, whatever its class, and
// the bytes that came before the failure; however the bytes arrive (with
// the header block in one round or after it), on a fresh sender and on one
// reused from request to request. Without any body byte the failure comes
// with the status, as before.
TEST_F(SenderReuseTest, AnAnswerWhoseBodyBreaksOffGivesItsStatusTheBytesAndThenTheFailure) {
  const struct {
    const char* path;
    std::uint32_t status;
    int runs;
  } rows[] = {
      {"/cut-401", 401, 1000},
      {"/cut-200", 200, 100},
      {"/cut-302", 302, 100},  // no Location: the answer itself
      {"/cut-500", 500, 100},
  };
  std::unique_ptr<HTTPRequestSettings> settings = TrustingSettings();
  HTTPRequestSender reused(*settings);
  for (const auto& row : rows) {
    for (const bool fresh : {true, false}) {
      SCOPED_TRACE(std::string(row.path) + (fresh ? " on a fresh sender" : " on a reused sender"));
      for (int run = 0; run < row.runs; ++run) {
        std::unique_ptr<HTTPRequestSender> own;
        if (fresh) own = std::make_unique<HTTPRequestSender>(*settings);
        HTTPRequestSender& sender = fresh ? *own : reused;
        sender.StartRequest(HTTPMethod::GET, Text(server_->Url(row.path)));
        sender.BeginBody(0);
        sender.EndRequest();
        std::uint32_t status = 0;
        const auto [statusFailure, statusText] = CurlFailure([&] { status = sender.StatusCode(); });
        ASSERT_EQ(statusFailure, 0) << "run " << run << ": " << statusText;
        ASSERT_EQ(status, row.status) << "run " << run;
        std::uint8_t buffer[100];
        std::string body;
        std::pair<int, std::string> failure;
        while (failure.first == 0 && body.size() < sizeof buffer) {
          ByteCursor out{buffer, buffer + sizeof buffer};
          failure = CurlFailure([&] { sender.BodyReader().Read(out); });
          body.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(out.position - buffer));
        }
        ASSERT_EQ(body, "abcde") << "run " << run;
        ASSERT_EQ(failure.first, 18) << "run " << run << ": " << failure.second;
      }
    }
  }
  for (const bool fresh : {true, false}) {
    std::unique_ptr<HTTPRequestSender> own;
    if (fresh) own = std::make_unique<HTTPRequestSender>(*settings);
    HTTPRequestSender& sender = fresh ? *own : reused;
    for (int run = 0; run < 20; ++run) {
      sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/cut-before-body")));
      sender.BeginBody(0);
      EXPECT_EQ(CurlFailure([&] { sender.StatusCode(); }).first, 18) << run;
    }
  }
  EXPECT_EQ(Get(reused, "/echo"), 0);
}
