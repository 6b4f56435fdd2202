// The sender's own revocation check against `openssl ocsp` responders on
// loopback, with server certificates made for each case by the openssl tool
// and issued by the test root, which also signs the OCSP answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/time/clocks.h"
#include "http/http_request_sender.h"
#include "http/ocsp_cache.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

constexpr char kGoodSerial[] = "1001";
constexpr char kRevokedSerial[] = "1002";
// More good certificates: the remembered answers belong to a certificate
// (issuer and serial), so each fresh check needs a serial of its own.
constexpr const char* kMoreGoodSerials[] = {"1011", "1012", "1013"};
// The certificate whose responder never answers: no earlier case may have
// left an answer for it.
constexpr char kSilentSerial[] = "1021";

// A TCP listener on loopback that takes connections into its backlog and
// never answers: a silent responder.
class SilentListener {
 public:
  SilentListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket_, 8);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(socket_); }
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A responder on loopback that takes each request and answers with a status
// line at once, then one byte of a header line every quarter of a second,
// never ending it: only the client's own limit ends the exchange. Notes how
// long the last exchange lasted, from the connection to the client's close.
class TricklingResponder {
 public:
  TricklingResponder() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TricklingResponder() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }
  // How long the first exchange lasted, once the client has closed it (zero
  // when it has not within ten seconds).
  std::chrono::steady_clock::duration FirstExchange() const {
    for (int i = 0; i < 1000 && lastExchange_.load() == std::chrono::steady_clock::duration{}; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lastExchange_.load();
  }

 private:
  void Serve() {
    while (!stop_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const auto start = std::chrono::steady_clock::now();
      const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: application/ocsp-response\r\nX-Slow: ";
      bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) > 0;
      while (open && !stop_) {
        pollfd peer{client, POLLIN, 0};
        if (::poll(&peer, 1, 250) > 0) {
          char buffer[4096];
          open = ::recv(client, buffer, sizeof buffer, 0) > 0;  // the request, or the close
        } else {
          open = ::send(client, "a", 1, MSG_NOSIGNAL) == 1;
        }
      }
      if (!stop_) lastExchange_ = std::chrono::steady_clock::now() - start;
      ::close(client);
    }
  }

  int listener_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::chrono::steady_clock::duration> lastExchange_{};
  std::thread thread_;
};

// The wall clock of the cache of remembered answers, moved by the test.
std::int64_t wallShift = 0;
TimePoint ShiftedWallClock() { return CurrentTime() + wallShift; }

class OCSPCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUpCryptoForTests();
    const std::string dir = directory_.Path();
    std::ofstream index(dir + "/index.txt");
    index << "V\t301231235959Z\t\t" << kGoodSerial << "\tunknown\t/CN=good\n"
          << "R\t301231235959Z\t240101000000Z\t" << kRevokedSerial << "\tunknown\t/CN=revoked\n";
    for (const char* serial : kMoreGoodSerials) {
      index << "V\t301231235959Z\t\t" << serial << "\tunknown\t/CN=good-" << serial << "\n";
    }
  }

  // Starts a responder over the index, signing with the test root; with a
  // clock shift (libfaketime's notation, "-2d"), its answers are dated then.
  // Returns its port.
  std::string StartResponder(const std::string& clockShift = "") {
    const std::string certs = TestCertificateDirectory();
    std::vector<std::string> arguments = {"openssl", "ocsp", "-index", directory_.Path() + "/index.txt",
                                          "-port", "0", "-rsigner", certs + "/ca.pem", "-rkey",
                                          certs + "/ca.key", "-CA", certs + "/ca.pem", "-ndays", "1"};
    if (!clockShift.empty()) arguments.insert(arguments.begin(), {"faketime", "-f", clockShift});
    responders_.push_back(std::make_unique<ChildProcess>(arguments));
    const std::string line = responders_.back()->ReadLineContaining("ACCEPT");
    return line.substr(line.rfind(':') + 1, line.find(' ', line.rfind(':')) - line.rfind(':') - 1);
  }

  // Makes a server certificate with the serial whose OCSP responder is at
  // the port, and serves it over TLS; returns the server's URL.
  std::string StartServer(const std::string& serial, const std::string& responderPort) {
    const std::string certs = TestCertificateDirectory();
    const std::string base = directory_.Path() + "/leaf" + std::to_string(++leaves_);
    std::ofstream(base + ".ext") << "basicConstraints=CA:FALSE\n"
                                 << "subjectAltName=IP:127.0.0.1\n"
                                 << "authorityInfoAccess=OCSP;URI:http://127.0.0.1:" << responderPort << "/\n";
    EXPECT_EQ(RunProgram({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                          "-nodes", "-keyout", base + ".key", "-out", base + ".csr", "-subj",
                          "/CN=127.0.0.1"}),
              0);
    EXPECT_EQ(RunProgram({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", certs + "/ca.pem",
                          "-CAkey", certs + "/ca.key", "-set_serial", "0x" + serial, "-days", "2",
                          "-extfile", base + ".ext", "-out", base + ".pem"}),
              0);
    servers_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", base + ".pem", "-key",
        base + ".key", "-www"}));
    const std::string line = servers_.back()->ReadLineContaining("ACCEPT");
    return "https://127.0.0.1:" + line.substr(line.rfind(':') + 1) + "/";
  }

  // Settings with the own revocation check, under the server name given or
  // else one of its own.
  std::unique_ptr<HTTPRequestSettings> CheckingSettings(std::string name = "") {
    auto settings = TrustingSettings();
    settings->m_ownRevocationCheck = true;
    if (name.empty()) {
      name = "server-" + std::to_string(++names_) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    settings->m_serverName = UTextRange<UTF8>(std::string_view(name));
    settings->m_connectTimeout = 2000000;
    return settings;
  }

  // The code of the failure of a GET, 0 when it passed; what went to
  // standard output meanwhile goes to output.
  int Get(const std::string& url, std::string& output, const std::string& serverName = "",
          std::int64_t connectTimeout = 2000000) {
    const auto settings = CheckingSettings(serverName);
    settings->m_connectTimeout = connectTimeout;
    HTTPRequestSender sender(*settings);
    testing::internal::CaptureStdout();
    const auto [code, text] = CurlFailure([&] { Exchange(sender, HTTPMethod::GET, url); });
    output = testing::internal::GetCapturedStdout();
    return code;
  }

  TemporaryDirectory directory_;
  std::vector<std::unique_ptr<ChildProcess>> responders_;
  std::vector<std::unique_ptr<ChildProcess>> servers_;
  int leaves_ = 0;
  int names_ = 0;
};

}  // namespace

TEST_F(OCSPCheckTest, AcceptsAGoodCertificateAndRefusesARevokedOne) {
  const std::string responder = StartResponder();
  std::string output;
  EXPECT_EQ(Get(StartServer(kGoodSerial, responder), output), 0);
  EXPECT_EQ(output, "");  // the request is not printed
  EXPECT_EQ(Get(StartServer(kRevokedSerial, responder), output), 60);
  EXPECT_EQ(output, "");
}

// The remembered answer belongs to the certificate: after a good answer for
// one certificate, another one under the same server name is still asked
// about, and a revoked one refused, in the same process.
TEST_F(OCSPCheckTest, RemembersTheAnswerPerCertificateNotPerServerName) {
  const std::string responder = StartResponder();
  const std::string name = "one.example";
  const std::string good = StartServer(kGoodSerial, responder);
  std::string output;
  EXPECT_EQ(Get(good, output, name), 0);
  EXPECT_EQ(Get(StartServer(kRevokedSerial, responder), output, name), 60);
  // An unknown serial under the same issuer: the responder knows nothing.
  EXPECT_EQ(Get(StartServer("1003", responder), output, name), 60);
  // The good certificate's answer is remembered: with the responder gone,
  // it is still accepted.
  responders_.clear();
  EXPECT_EQ(Get(good, output, name), 0);
}

TEST_F(OCSPCheckTest, RefusesAnAnswerOutsideItsValidityPeriod) {
  std::string output;
  // Dated an hour back, with the next update a day later: still valid.
  EXPECT_EQ(Get(StartServer(kMoreGoodSerials[0], StartResponder("-1h")), output), 0);
  // Dated two days back: its next update has passed.
  EXPECT_EQ(Get(StartServer(kMoreGoodSerials[1], StartResponder("-2d")), output), 60);
  // Dated a day ahead: not valid yet.
  EXPECT_EQ(Get(StartServer(kMoreGoodSerials[2], StartResponder("+1d")), output), 60);
  EXPECT_EQ(output, "");
}

// A remembered answer is used only while the answer itself is valid (its
// thisUpdate to its nextUpdate a day later, five minutes of skew on either
// side) by the wall clock: past it, or with the clock set back before it,
// the certificate is asked about again, here of a responder that is gone.
TEST_F(OCSPCheckTest, ARememberedAnswerHoldsOnlyWithinItsValidityPeriod) {
  struct Case {
    const char* serial;
    std::int64_t shift;  // of the cache's wall clock, seconds
    int code;
  };
  const Case cases[] = {
      {kGoodSerial, -60, 0},  // a minute back: within the skew
      {kMoreGoodSerials[0], 86400 - 3600, 0},
      {kMoreGoodSerials[1], 2 * 86400, 60},
      {kMoreGoodSerials[2], -86400, 60},
  };
  OCSPCache::Instance().UseClocks({&ShiftedWallClock, &CurrentMonotonicTime});
  const std::string responder = StartResponder();
  std::vector<std::string> urls;
  std::string output;
  for (const Case& c : cases) {
    urls.push_back(StartServer(c.serial, responder));
    ASSERT_EQ(Get(urls.back(), output), 0) << c.serial;
  }
  responders_.clear();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    wallShift = cases[i].shift * 1000000;
    EXPECT_EQ(Get(urls[i], output), cases[i].code) << cases[i].serial << " " << cases[i].shift;
    wallShift = 0;
  }
  // An answer found past its period is gone: with the clock as it was, the
  // certificate is still asked about again.
  EXPECT_EQ(Get(urls[2], output), 60);
  OCSPCache::Instance().UseClocks({&CurrentTime, &CurrentMonotonicTime});
}

// The exchange ends at its limit, measured on the steady clock to the
// millisecond, with a responder that keeps sending a byte a quarter of a
// second; a limit too large to add to any clock reading does not end it
// early, nor wrap around.
TEST_F(OCSPCheckTest, TheExchangeEndsAtItsLimitWhateverTheResponderSends) {
  TricklingResponder trickling;
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get(StartServer(kSilentSerial, std::to_string(trickling.Port())), output), 60);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(trickling.FirstExchange(), std::chrono::milliseconds(1900));
  EXPECT_LT(elapsed, std::chrono::seconds(15));

  const std::string url = StartServer(kGoodSerial, StartResponder());
  EXPECT_EQ(Get(url, output, "", std::numeric_limits<std::int64_t>::max()), 0);
}

TEST_F(OCSPCheckTest, ASilentResponderGivesUnknownWithinTheConnectTimeout) {
  SilentListener silent;
  const std::string url = StartServer(kSilentSerial, std::to_string(silent.Port()));
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Get(url, output), 60);
  // The listener never answers: only the check's own time-out ends the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(output, "");
}

TEST_F(OCSPCheckTest, ACertificateWithoutResponderOrSelfSignedIsNotRevoked) {
  // The test server's certificate names no responder: nothing is asked.
  const std::string certs = TestCertificateDirectory();
  const std::string base = directory_.Path() + "/self";
  ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:P-256", "-nodes", "-keyout", base + ".key", "-out",
                        base + ".pem", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1", "-addext",
                        "authorityInfoAccess=OCSP;URI:http://127.0.0.1:1/"}),
            0);
  for (const auto& [certificate, key] : {std::pair{certs + "/server.pem", certs + "/server.key"},
                                         std::pair{base + ".pem", base + ".key"}}) {
    servers_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        "openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", certificate, "-key", key, "-www"}));
    const std::string line = servers_.back()->ReadLineContaining("ACCEPT");
    auto settings = CheckingSettings();
    settings->m_caFile = std::make_unique<FileLocation>(UTextRange<UTF8>(std::string_view(
        certificate == base + ".pem" ? certificate : certs + "/ca.pem")));
    HTTPRequestSender sender(*settings);
    const auto [code, text] = CurlFailure([&] {
      Exchange(sender, HTTPMethod::GET, "https://127.0.0.1:" + line.substr(line.rfind(':') + 1) + "/");
    });
    EXPECT_EQ(code, 0) << certificate << ": " << text;
  }
}
