// Where a request may lead: only to http and https URLs, also by a redirect,
// and the caller's own headers only as far as the origin of the request's
// URL.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http/http_request_sender.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

// A TCP listener on 127.0.0.1 that accepts nothing: whether anyone connected
// stays visible in its queue.
class SilentListener {
 public:
  SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address leaves the port at 0, so bind picks a free one and getsockname writes it
    // back for Port() to report. The chain stops at the first call that fails, and ADD_FAILURE
    // records that without ending the test.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listener";
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(socket_); }
  int Port() const noexcept { return port_; }
  bool Reached() const {
    // A connection that completed its handshake waits in the accept queue and makes the listening
    // socket readable. The timeout of 0 makes this a look without waiting, and nothing is taken
    // from the queue.
    pollfd waiting{socket_, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
  }

 private:
  int socket_;
  int port_ = 0;
};

// The requests for the path that the server logged from the index on.
std::vector<LoggedRequest> LoggedFrom(const TestServer& server, std::size_t from,
                                      const std::string& path) {
  std::vector<LoggedRequest> found;
  // One copy of the log serves as both bound and source of the loop, so a request logged meanwhile
  // cannot upset it.
  const std::vector<LoggedRequest> all = server.Log();
  for (std::size_t i = from; i < all.size(); ++i) {
    if (all[i].path == path) found.push_back(all[i]);
  }
  return found;
}

class SenderRedirectTest : public TestServerSuite<> {
 protected:
  // Googletest builds a new fixture for each test, so a test may change these settings without
  // affecting the next, while server_ and its log are shared by the whole suite.
  std::unique_ptr<HTTPRequestSettings> settings_ = TrustingSettings();
};

}  // namespace

TEST_F(SenderRedirectTest, OnlyHTTPAndHTTPSAreSpokenAlsoAfterARedirect) {
  SilentListener ftp;
  settings_->m_idleTimeout = 3000000;  // a sender that connected would wait on the listener
  HTTPRequestSender sender(*settings_);
  const std::string port = std::to_string(ftp.Port());
  const struct {
    std::string url;
  } refused[] = {
      {server_->Url("/redirect?code=302&to=ftp://127.0.0.1:" + port + "/secret.txt")},
      {"file:///etc/hostname"},
      {"ftp://127.0.0.1:" + port + "/secret.txt"},
  };
  for (const auto& c : refused) {
    // CurlFailure gives 0 when nothing is thrown and -1 for a foreign exception, so code 1 can
    // only come from a curl::Error.
    const auto [code, text] = CurlFailure([&] { Exchange(sender, HTTPMethod::GET, c.url); });
    EXPECT_EQ(code, 1) << c.url << ": " << text;
    EXPECT_NE(text.find("HTTP Error 1: Unsupported protocol"), std::string::npos) << text;
  }
  // One look after the loop covers both the redirected and the direct ftp URL, since a connection
  // from either would still be queued.
  EXPECT_FALSE(ftp.Reached());
  // http and https, also by a redirect, as before.
  TestServer plain(false);
  // The sender that has just been refused three times is used again, so this also shows that a
  // refusal leaves it usable.
  EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/redirect?code=302&to=" + plain.Url("/echo")))
                .status,
            200u);
  EXPECT_EQ(Exchange(sender, HTTPMethod::GET, plain.Url("/redirect?code=302&to=" + server_->Url("/echo")))
                .status,
            200u);
}

TEST_F(SenderRedirectTest, ARedirectToAnotherOriginCarriesNoneOfTheCallersHeaders) {
  TestServer otherPort(true);
  TestServer plain(false);
  const std::string port = std::to_string(server_->Port());
  const struct {
    const char* what;
    std::string to;
    // The server whose log must show the request for /echo.
    const TestServer* target;
    int code;
    bool keepsHeaders;
  } cases[] = {
      {"another host", "https://localhost:" + port + "/echo", server_, 302, false},
      {"another port", otherPort.Url("/echo"), &otherPort, 302, false},
      {"https to http", plain.Url("/echo"), &plain, 302, false},
      {"another port, body sent again", otherPort.Url("/echo"), &otherPort, 307, false},
      {"the same origin", "/echo", server_, 302, true},
      {"the same origin, named in full", server_->Url("/echo"), server_, 307, true},
      {"the same origin in other letter case", "HTTPS://127.0.0.1:" + port + "/echo", server_, 302, true},
  };
  HTTPRequestSender sender(*settings_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases have already left /echo requests in these logs, so counting starts at the
    // present end. Where the target is server_ itself, the path filter also drops the /redirect
    // request that led there.
    const std::size_t from = c.target->Log().size();
    // A 307 has the client repeat method and body at the new URL, so "payload" must arrive there;
    // the 302 cases are GETs without a body.
    const std::string body = c.code == 307 ? "payload" : "";
    const Exchanged answer = Exchange(
        sender, c.code == 307 ? HTTPMethod::POST : HTTPMethod::GET,
        server_->Url("/redirect?code=" + std::to_string(c.code) + "&to=" + c.to),
        {{"SessionToken", "secret"}, {"X-Caller", "mine"}}, body);
    EXPECT_EQ(answer.status, 200u);
    const std::vector<LoggedRequest> reached = LoggedFrom(*c.target, from, "/echo");
    // This must hold before reached[0] is used; on a mismatch it leaves the test, skipping the
    // remaining cases.
    ASSERT_EQ(reached.size(), 1u);
    const LoggedRequest& request = reached[0];
    // Comparing whole lists also catches a header sent twice, and an empty list means it was
    // absent.
    EXPECT_EQ(request.Header("SessionToken"),
              c.keepsHeaders ? std::vector<std::string>{"secret"} : std::vector<std::string>{});
    EXPECT_EQ(request.Header("X-Caller"),
              c.keepsHeaders ? std::vector<std::string>{"mine"} : std::vector<std::string>{});
    // A body that goes along keeps its type.
    EXPECT_EQ(request.body, body);
    if (!body.empty()) {
      EXPECT_EQ(request.Header("Content-Type"), std::vector<std::string>{"application/octet-stream"});
    }
    EXPECT_TRUE(request.Header("Expect").empty());
  }
  // Without a redirect the headers go to whichever server the URL names.
  const std::size_t from = plain.Log().size();
  Exchange(sender, HTTPMethod::GET, plain.Url("/echo"), {{"SessionToken", "secret"}});
  // If nothing was logged, at(0) throws and the test fails, where an index would read outside the
  // vector.
  EXPECT_EQ(LoggedFrom(plain, from, "/echo").at(0).Header("SessionToken"),
            std::vector<std::string>{"secret"});
}

TEST_F(SenderRedirectTest, ACallerMaySendItsHeadersAcrossOrigins) {
  TestServer otherPort(true);
  // Apart from this setting the redirect is the "another port" case above, in which X-Caller was
  // dropped.
  settings_->m_headersCrossOrigins = true;
  HTTPRequestSender sender(*settings_);
  const std::size_t from = otherPort.Log().size();
  const Exchanged answer =
      Exchange(sender, HTTPMethod::GET, server_->Url("/redirect?code=302&to=" + otherPort.Url("/echo")),
               {{"X-Caller", "mine"}}, "");
  EXPECT_EQ(answer.status, 200u);
  const std::vector<LoggedRequest> reached = LoggedFrom(otherPort, from, "/echo");
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0].Header("X-Caller"), std::vector<std::string>{"mine"});
}
