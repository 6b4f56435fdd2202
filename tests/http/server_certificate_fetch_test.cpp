// The server certificate fetch against small TCP and TLS servers on the
// loopback, run in the test's own process.
#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "base/errors/windows_error.h"
#include "crypto/setup/crypto_setup.h"
#include "crypto/x509/x509_certificate.h"
#include "http/server_certificate_fetch.h"
#include "http/socket_errors.h"
#include "tests/http/test_server.h"

namespace {

using namespace std::chrono_literals;

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first PEM certificate of a file, with its final line end.
std::string FirstCertificatePEM(const std::string& path) {
  const std::string text = FileText(path);
  const std::string end = "-----END CERTIFICATE-----\n";
  return text.substr(0, text.find(end) + end.size());
}

std::string ChainLeafPEM() { return FirstCertificatePEM(TestCertificateDirectory() + "/chain.pem"); }

// A server on a loopback address at an ephemeral port, serving every
// connection on a thread of its own as its behaviour says.
class LoopbackServer {
 public:
  enum Behaviour {
    kTLS,     // a TLS server with the test certificates' chain of a name
    kClose,   // closes every connection at once
    kSilent,  // accepts every connection and says nothing; closes it after 4 s
    kPlain,   // answers in plain HTTP, then closes
  };

  explicit LoopbackServer(Behaviour behaviour, const std::string& host = "127.0.0.1",
                          const std::string& chain = "chain")
      : behaviour_(behaviour) {
    if (behaviour == kTLS) {
      context_ = SSL_CTX_new(TLS_server_method());
      const std::string base = TestCertificateDirectory() + "/" + chain;
      if (SSL_CTX_use_certificate_chain_file(context_, (base + ".pem").c_str()) != 1 ||
          SSL_CTX_use_PrivateKey_file(context_, (base + ".key").c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("the server's certificates cannot be read");
      }
      SSL_CTX_set_tlsext_servername_callback(context_, &LoopbackServer::RecordServerName);
      SSL_CTX_set_tlsext_servername_arg(context_, this);
    }
    sockaddr_storage address{};
    socklen_t length = 0;
    if (host.find(':') != std::string::npos) {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr);
      length = sizeof v6;
    } else {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      inet_pton(AF_INET, host.c_str(), &v4.sin_addr);
      length = sizeof v4;
    }
    listener_ = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 16) != 0) {
      throw std::runtime_error("the server cannot listen on " + host);
    }
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                                : reinterpret_cast<sockaddr_in&>(address).sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    for (int connection : held_) close(connection);
    close(listener_);
    SSL_CTX_free(context_);
  }

  int Port() const noexcept { return port_; }

  // The server name of every client hello so far, "-" for a hello without.
  std::vector<std::string> ServerNames() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return names_;
  }

 private:
  static int RecordServerName(SSL* connection, int*, void* server) {
    const char* name = SSL_get_servername(connection, TLSEXT_NAMETYPE_host_name);
    auto* self = static_cast<LoopbackServer*>(server);
    const std::lock_guard<std::mutex> lock(self->mutex_);
    self->names_.push_back(name != nullptr ? name : "-");
    return SSL_TLSEXT_ERR_OK;
  }

  void Serve() {
    while (!stop_) {
      // A client that does not give up on its own is not held forever.
      if (!held_.empty() && std::chrono::steady_clock::now() > releaseAt_) {
        for (int connection : held_) close(connection);
        held_.clear();
      }
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 20) != 1) continue;
      const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      const timeval limit{2, 0};
      setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      switch (behaviour_) {
        case kTLS: {
          SSL* tls = SSL_new(context_);
          SSL_set_fd(tls, connection);
          SSL_accept(tls);  // fails: the client refuses the certificate
          SSL_free(tls);
          close(connection);
          break;
        }
        case kClose:
          close(connection);
          break;
        case kSilent:
          if (held_.empty()) releaseAt_ = std::chrono::steady_clock::now() + 4s;
          held_.push_back(connection);
          break;
        case kPlain: {
          static const char kAnswer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
          char request[512];
          (void)!read(connection, request, sizeof request);
          (void)!write(connection, kAnswer, sizeof kAnswer - 1);
          close(connection);
          break;
        }
      }
    }
  }

  const Behaviour behaviour_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> held_;  // the silent server's connections
  std::chrono::steady_clock::time_point releaseAt_;
  std::mutex mutex_;
  std::vector<std::string> names_;
};

// A TCP socket bound to an ephemeral port of 127.0.0.1, listening with the
// backlog unless that is negative; closed at the end.
struct LocalSocket {
  explicit LocalSocket(int backlog) {
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        (backlog >= 0 && listen(descriptor, backlog) != 0)) {
      throw std::runtime_error("no local socket");
    }
    getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
  }
  ~LocalSocket() { close(descriptor); }
  int Port() const { return ntohs(address.sin_port); }

  int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
};

// A port on 127.0.0.1 where nothing listens.
int RefusingPort() { return LocalSocket(-1).Port(); }

class ServerCertificateFetchTest : public testing::Test {
 protected:
  void SetUp() override { SetUpCryptoForTests(); }
};

}  // namespace

// The leaf of a chain of three, whatever the form of the address: the text
// is the leaf's PEM, reads back as a certificate, and the thread's result
// pointer is cleared afterwards.
TEST_F(ServerCertificateFetchTest, ReturnsTheLeafOfAThreeCertificateChain) {
  LoopbackServer ipv4(LoopbackServer::kTLS);
  LoopbackServer ipv6(LoopbackServer::kTLS, "::1");
  const std::string loopback = std::to_string(::if_nametoindex("lo"));
  const struct {
    std::string host;
    int port;
  } cases[] = {
      {"127.0.0.1", ipv4.Port()},
      {"localhost", ipv4.Port()},
      {"127.0.0.1", ipv4.Port() + 65536},  // the port is taken modulo 65536
      {"[::1]", ipv6.Port()},
      {"[::1", ipv6.Port()},  // no closing bracket: the bare address all the same
      {"::1", ipv6.Port()},
      // With the zone of the loopback link, as the resolver writes it and
      // as a URL does ("%25" before the zone). The resolver takes a zone
      // by name only on a link-local address; by number on any.
      {"[::1%" + loopback + "]", ipv6.Port()},
      {"[::1%25" + loopback + "]", ipv6.Port()},
      {"::1%25" + loopback, ipv6.Port()},
  };
  const std::string leaf = ChainLeafPEM();
  for (const auto& c : cases) {
    const std::string pem = GetServerCertificatePEM(c.host, c.port);
    EXPECT_EQ(pem, leaf) << c.host << " " << c.port;
    EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
    const OpenSSL::X509Ptr certificate = OpenSSL::X509FromPEM(UTextRange<UTF8>(std::string_view(pem)));
    const UTextRange<UTF8> name = OpenSSL::SubjectCommonName(certificate.Get());
    EXPECT_EQ(std::string(name.begin(), name.end()), "oxl chain leaf");
    EXPECT_EQ(FetchedCertificatePEM().Get(), nullptr);
  }
  // The UTF-8 host.
  EXPECT_EQ(GetServerCertificatePEM(UTextRange<UTF8>("localhost"), ipv4.Port()), leaf);
}

// The server name goes out for a DNS name, never for an IP literal.
TEST_F(ServerCertificateFetchTest, SendsTheServerNameForDNSNamesOnly) {
  LoopbackServer server(LoopbackServer::kTLS);
  GetServerCertificatePEM(std::string("localhost"), server.Port());
  GetServerCertificatePEM(std::string("127.0.0.1"), server.Port());
  // A name with non-ASCII characters is looked up and named in its ASCII
  // form: fullwidth "localhost".
  GetServerCertificatePEM(
      std::string("\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88"
                  "\xEF\xBD\x8F\xEF\xBD\x93\xEF\xBD\x94"),
      server.Port());
  EXPECT_EQ(server.ServerNames(), (std::vector<std::string>{"localhost", "-", "localhost"}));
  LoopbackServer ipv6(LoopbackServer::kTLS, "::1");
  GetServerCertificatePEM(std::string("[::1]"), ipv6.Port());
  EXPECT_EQ(ipv6.ServerNames(), std::vector<std::string>{"-"});
}

// A server that closes at once, one that answers in plain HTTP and one that
// stays silent (beyond a short limit) give no certificate.
TEST_F(ServerCertificateFetchTest, ServersThatShowNoCertificateGiveNoSSLCertificateFound) {
  LoopbackServer closing(LoopbackServer::kClose);
  LoopbackServer silent(LoopbackServer::kSilent);
  LoopbackServer plain(LoopbackServer::kPlain);
  for (const int port : {closing.Port(), silent.Port(), plain.Port()}) {
    const auto start = std::chrono::steady_clock::now();
    try {
      GetServerCertificatePEM(std::string("127.0.0.1"), port, 1s);
      ADD_FAILURE() << port << " gave a certificate";
    } catch (const NoSSLCertificateFound& error) {
      EXPECT_STREQ(error.what(), "class NoSSLCertificateFound");
    }
    // Bounded by the limit (the silent server gives up only after 4 s),
    // with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << port;
    EXPECT_EQ(FetchedCertificatePEM().Get(), nullptr);
  }
}

TEST_F(ServerCertificateFetchTest, ARefusedConnectionIsSocketError10061) {
  try {
    GetServerCertificatePEM(std::string("127.0.0.1"), RefusingPort());
    FAIL() << "no error";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.Code(), 10061);
    EXPECT_STREQ(error.what(),
                 "Socket Error: Windows Error 0x274d%: No connection could be made because the "
                 "target machine actively refused it.");
  }
}

// A name that does not exist fails in name resolution, with a Winsock code
// and its text.
TEST_F(ServerCertificateFetchTest, AnUnknownHostIsASocketErrorOfNameResolution) {
  try {
    GetServerCertificatePEM(std::string("no-such-host.invalid"), 443, 2s);
    FAIL() << "no error";
  } catch (const SocketError& error) {
    // No such host; or, without a resolver to ask, try again.
    EXPECT_TRUE(error.Code() == 11001 || error.Code() == 11002) << error.Code();
    const CopiedUString<UTF8> text = WindowsErrorText(static_cast<win32::DWORD>(error.Code()));
    EXPECT_EQ(std::string(error.what()), "Socket Error: " + std::string(text.begin(), text.end()));
  }
}

// A connect the server never completes (its accept queue is full) ends
// with 10060 once the limit has passed.
TEST_F(ServerCertificateFetchTest, AConnectBeyondTheLimitIsSocketError10060) {
  const LocalSocket listener(0);
  // Fill the queue until a connect stays pending.
  std::vector<int> fillers;
  bool full = false;
  for (int i = 0; i < 8 && !full; ++i) {
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    fillers.push_back(filler);
    if (connect(filler, reinterpret_cast<const sockaddr*>(&listener.address), sizeof listener.address) == 0) {
      continue;
    }
    pollfd entry{filler, POLLOUT, 0};
    full = poll(&entry, 1, 200) == 0;
  }
  if (!full) {
    for (int filler : fillers) close(filler);
    GTEST_SKIP() << "this system completes every connect to a full queue";
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    GetServerCertificatePEM(std::string("127.0.0.1"), listener.Port(), 1s);
    ADD_FAILURE() << "no error";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.Code(), 10060);
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 5s);
  for (int filler : fillers) close(filler);
}

// Fetches on two threads at once each get their own server's leaf.
TEST_F(ServerCertificateFetchTest, ThreadsFetchIndependently) {
  LoopbackServer chain(LoopbackServer::kTLS);
  LoopbackServer single(LoopbackServer::kTLS, "127.0.0.1", "server");
  const std::string expected[] = {ChainLeafPEM(), FileText(TestCertificateDirectory() + "/server.pem")};
  const int ports[] = {chain.Port(), single.Port()};
  int mismatches[2] = {0, 0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5; ++i) {
        if (GetServerCertificatePEM(std::string("127.0.0.1"), ports[t]) != expected[t]) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
}

TEST_F(ServerCertificateFetchTest, TheCallbackRefusesAndCapturesNothingWithoutACertificate) {
  std::string result = "unchanged";
  FetchedCertificatePEM().Reset(&result);
  EXPECT_EQ(CaptureLeafCertificate(1, nullptr), 0);
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  EXPECT_EQ(CaptureLeafCertificate(1, context), 0);
  X509_STORE_CTX_free(context);
  FetchedCertificatePEM().Reset(nullptr);
  EXPECT_EQ(result, "unchanged");
}

namespace {

// 0 when a fetch before the crypto set-up throws OpenSSLNotInitialized
// without connecting to the listening server.
[[noreturn]] void FetchBeforeTheSetUp() {
  int result = 1;
  const LocalSocket listener(4);
  if (!IsCryptoSetUp()) {
    try {
      GetServerCertificatePEM(std::string("127.0.0.1"), listener.Port());
    } catch (const OpenSSLNotInitialized&) {
      pollfd entry{listener.descriptor, POLLIN, 0};
      if (poll(&entry, 1, 100) == 0) result = 0;
    } catch (...) {
    }
  }
  std::exit(result);
}

}  // namespace

TEST(ServerCertificateFetchBeforeCryptoSetUp, ThrowsOpenSSLNotInitializedBeforeConnecting) {
  // "threadsafe" runs the statement in a newly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FetchBeforeTheSetUp(), testing::ExitedWithCode(0), "");
}
