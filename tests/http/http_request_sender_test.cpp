#include "http/http_request_sender.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/strings/auto_ustring.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/data_reader.h"
#include "http/certificate_verify_callbacks.h"
#include "http/curl_error.h"
#include "http/request_header_check.h"
#include "http/request_text_check.h"
#include "http/send_headers.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"
#include "url/http_header_map.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

long OpenDescriptorCount() {
  return static_cast<long>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                         std::filesystem::directory_iterator()));
}

class SenderTest : public TestServerSuite<> {
 protected:
  // The requests logged for the path since the test began.
  std::vector<LoggedRequest> Logged(const std::string& path) const {
    std::vector<LoggedRequest> found;
    const std::vector<LoggedRequest> all = server_->Log();
    for (std::size_t i = logStart_; i < all.size(); ++i) {
      if (all[i].path == path) found.push_back(all[i]);
    }
    return found;
  }

  void SetUp() override { logStart_ = server_->Log().size(); }

  std::size_t logStart_ = 0;
  std::unique_ptr<HTTPRequestSettings> settings_ = TrustingSettings();
};

}  // namespace

TEST_F(SenderTest, EachMethodSendsExactlyItsHeadersAndBody) {
  struct Case {
    HTTPMethod method;
    const char* name;
    std::string body;
    const char* contentType;  // expected on the wire; null: none
  };
  const Case cases[] = {
      {HTTPMethod::GET, "GET", "", nullptr},
      {HTTPMethod::POST, "POST", "{\"a\":1}", "application/octet-stream"},
      {HTTPMethod::POST, "POST", "", nullptr},  // no body, no type (not even libcurl's own)
      {HTTPMethod::PUT, "PUT", "put body", "application/octet-stream"},
      {HTTPMethod::PUT, "PUT", "", nullptr},
      {HTTPMethod::DELETE, "DELETE", "", nullptr},
  };
  HTTPRequestSender sender(*settings_);
  for (const Case& c : cases) {
    SetUp();
    const Exchanged answer = Exchange(sender, c.method, server_->Url("/echo"),
                                      {{"Accept", "application/octet-stream"}, {"X-Test", c.name}},
                                      c.body);
    EXPECT_EQ(answer.status, 200u) << c.name;
    EXPECT_EQ(answer.body, c.body) << c.name;
    const std::vector<LoggedRequest> logged = Logged("/echo");
    ASSERT_EQ(logged.size(), 1u) << c.name;
    const LoggedRequest& request = logged[0];
    EXPECT_EQ(request.method, c.name);
    EXPECT_EQ(request.body, c.body) << c.name;
    EXPECT_TRUE(request.Header("User-Agent").empty()) << c.name;
    EXPECT_TRUE(request.Header("Expect").empty()) << c.name;
    EXPECT_EQ(request.Header("X-Test"), std::vector<std::string>{c.name});
    EXPECT_EQ(request.Header("Accept"), std::vector<std::string>{"application/octet-stream"});
    if (c.contentType == nullptr) {
      EXPECT_TRUE(request.Header("Content-Type").empty()) << c.name << " " << c.body.size();
    } else {
      EXPECT_EQ(request.Header("Content-Type"), std::vector<std::string>{c.contentType});
    }
    std::vector<std::string> names = request.HeaderNames();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"Accept", "Host", "X-Test"};
    if (c.method == HTTPMethod::POST || c.method == HTTPMethod::PUT) {
      expected.push_back("Content-Length");
      if (c.contentType != nullptr) expected.push_back("Content-Type");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << c.name;
  }
}

TEST_F(SenderTest, ACallersContentTypeInAnyCaseReplacesTheSendersAndAcceptEncodingGoesToLibcurl) {
  HTTPRequestSender sender(*settings_);
  const Exchanged answer =
      Exchange(sender, HTTPMethod::POST, server_->Url("/echo"),
               {{"content-TYPE", "text/plain"}, {"Accept-Encoding", "identity"}}, "text", 65536,
               "application/json");
  EXPECT_EQ(answer.body, "text");
  const LoggedRequest request = Logged("/echo").at(0);
  EXPECT_EQ(request.Header("Content-Type"), std::vector<std::string>{"text/plain"});
  EXPECT_EQ(request.Header("Accept-Encoding"), std::vector<std::string>{"identity"});
}

TEST_F(SenderTest, BodiesArriveByteExactAcrossThePostBufferSize) {
  constexpr std::size_t kMiB = 1024 * 1024;
  HTTPRequestSender sender(*settings_);
  for (const std::size_t size : {std::size_t{0}, kMiB - 1, kMiB, 3 * kMiB}) {
    SetUp();
    const std::string body = PatternBytes(size);
    // Pieces of an odd size, so that they straddle the post buffer's end.
    const Exchanged answer = Exchange(sender, HTTPMethod::POST, server_->Url("/echo"), {}, body, 100003);
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body.size(), size);
    EXPECT_TRUE(answer.body == body) << size;
    const LoggedRequest request = Logged("/echo").at(0);
    EXPECT_EQ(request.bodySize, size);
    EXPECT_EQ(request.bodySha256, Sha256Hex(body)) << size;
  }
}

TEST_F(SenderTest, LargeResponseBodiesAreReadWhole) {
  HTTPRequestSender sender(*settings_);
  const Exchanged answer = Exchange(sender, HTTPMethod::GET, server_->Url("/large?size=3145728"));
  EXPECT_EQ(answer.body.size(), 3145728u);
  EXPECT_TRUE(answer.body == PatternBytes(3145728));
  // Ranges larger than one arrival of the transfer (which fills them
  // directly) take the body whole and in order too; each read brings some
  // of it until its end.
  for (const std::size_t range : {std::size_t{262144}, std::size_t{1000003}, std::size_t{4194304}}) {
    sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/large?size=3145728")));
    sender.BeginBody(0);
    std::vector<std::uint8_t> pieces(range);
    std::string body;
    DataReader& reader = sender.BodyReader();
    while (reader.HasMore()) {
      ByteCursor out{pieces.data(), pieces.data() + pieces.size()};
      reader.Read(out);
      EXPECT_TRUE(out.position != pieces.data() || reader.AtEnd()) << range;
      body.append(reinterpret_cast<const char*>(pieces.data()),
                  static_cast<std::size_t>(out.position - pieces.data()));
    }
    EXPECT_TRUE(body == PatternBytes(3145728)) << range;
  }
  // A range longer than the rest of a body is filled in part, and the
  // reader is then at its end.
  sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/large?size=10")));
  sender.BeginBody(0);
  std::uint8_t buffer[64];
  ByteCursor out{buffer, buffer + sizeof buffer};
  sender.Read(out);
  EXPECT_EQ(out.position - buffer, 10);
  EXPECT_TRUE(sender.AtEnd());
  EXPECT_THROW(sender.ReadFullBody(buffer, buffer + 1), NoMoreData);
}

// A read returns what has arrived without waiting for its range to fill,
// and a transfer that fails gives every byte received before the failure,
// which the read after them raises.
TEST_F(SenderTest, ReadReturnsWhatHasArrivedAndTheFailureAfterIt) {
  settings_->m_idleTimeout = 2000000;
  HTTPRequestSender sender(*settings_);
  const struct {
    const char* path;
    std::size_t sent;
    int code;  // of the failure after the bytes
  } cases[] = {
      {"/stall?after=5000&seconds=30", 5000, 28},       // the server falls silent
      {"/stall?after=200000&seconds=30", 200000, 28},
      {"/api/drop?size=3000000", 3000000, 18},          // it closes the connection early
  };
  for (const auto& c : cases) {
    sender.StartRequest(HTTPMethod::GET, Text(server_->Url(c.path)));
    SendHeader(sender, Text("SessionToken"), Text("c2Vzc2lvbi0x"));  // "session-1"
    sender.BeginBody(0);
    ASSERT_EQ(sender.StatusCode(), 200u) << c.path;
    std::vector<std::uint8_t> piece(65536);
    std::string body;
    DataReader& reader = sender.BodyReader();
    std::pair<int, std::string> failure;
    while (failure.first == 0) {
      ASSERT_TRUE(reader.HasMore()) << c.path << " " << body.size();
      ByteCursor out{piece.data(), piece.data() + piece.size()};
      failure = CurlFailure([&] { reader.Read(out); });
      // Each read brings bytes or the failure, never both.
      EXPECT_NE(out.position == piece.data(), failure.first == 0) << c.path << " " << body.size();
      body.append(reinterpret_cast<const char*>(piece.data()),
                  static_cast<std::size_t>(out.position - piece.data()));
    }
    EXPECT_EQ(failure.first, c.code) << c.path << " " << failure.second;
    EXPECT_EQ(body.size(), c.sent) << c.path;
    EXPECT_TRUE(body == PatternBytes(c.sent)) << c.path;
    // The failure stands: the body never looks complete.
    EXPECT_TRUE(reader.HasMore()) << c.path;
    EXPECT_EQ(CurlFailure([&] { sender.ReadFullBody(piece.data(), piece.data() + 1); }).first, c.code)
        << c.path;
  }
  // The next exchange on the sender starts afresh.
  EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/large?size=100000")).body, PatternBytes(100000));
}

TEST_F(SenderTest, A307ResendsABodyOnlyWhileThePostBufferHoldsIt) {
  HTTPRequestSender sender(*settings_);
  const std::string target = "/redirect?code=307&to=/echo";
  const std::string shortBody = PatternBytes(1000);
  const Exchanged answer = Exchange(sender, HTTPMethod::POST, server_->Url(target), {}, shortBody);
  EXPECT_EQ(answer.status, 200u);
  EXPECT_TRUE(answer.body == shortBody);
  ASSERT_EQ(Logged("/redirect").size(), 1u);
  ASSERT_EQ(Logged("/echo").size(), 1u);
  EXPECT_EQ(Logged("/echo")[0].bodySha256, Sha256Hex(shortBody));

  // A body exactly as long as the post buffer (1 MiB) cannot be sent again.
  const auto [code, text] = CurlFailure([&] {
    Exchange(sender, HTTPMethod::POST, server_->Url(target), {}, PatternBytes(1024 * 1024));
  });
  EXPECT_TRUE(code == 65 || code == 42) << code << " " << text;
}

TEST_F(SenderTest, RedirectsAreFollowedUnlessTurnedOff) {
  TestServer target(false);
  const std::string redirect = "/redirect?code=302&to=" + target.Url("/echo");
  {
    HTTPRequestSender sender(*settings_);
    EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url(redirect)).status, 200u);
    EXPECT_EQ(target.Log().size(), 1u);
  }
  settings_->m_followRedirects = false;
  HTTPRequestSender sender(*settings_);
  const Exchanged answer = Exchange(sender, HTTPMethod::GET, server_->Url(redirect));
  EXPECT_EQ(answer.status, 302u);
  EXPECT_EQ(answer.reason, "Found");
  EXPECT_EQ(answer.body, "redirected");
  EXPECT_NE(answer.headerLines.find("Location: " + target.Url("/echo")), std::string::npos);
  EXPECT_EQ(target.Log().size(), 1u);  // nothing more reached the target
}

// The address is the one the request's own URL reached; an answer that
// came after a redirect names none, and so does one that came, or may have
// come, through a proxy, whose address libcurl names instead.
TEST_F(SenderTest, TheConnectedAddressIsTheRequestedServersOnly) {
  TestServer target(false);
  LoopbackProxy proxy;
  const std::string port = std::to_string(server_->Port());
  const std::string direct = server_->Url("/echo");
  const struct {
    std::string url;
    bool followRedirects;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string proxySetting;
    std::uint32_t status;
    const char* address;
    std::size_t tunnels;  // CONNECT requests the proxy received
  } cases[] = {
      {direct, true, {}, "", 200, "127.0.0.1", 0},
      {"https://localhost:" + port + "/echo", true, {}, "", 200, "127.0.0.1", 0},
      {server_->Url("/redirect?code=302&to=/echo"), true, {}, "", 200, "", 0},
      {server_->Url("/redirect?code=302&to=" + target.Url("/echo")), true, {}, "", 200, "", 0},
      {server_->Url("/redirect?code=302&to=/echo"), false, {}, "", 302, "127.0.0.1", 0},
      // Through a proxy, set in the settings or taken from the environment.
      {direct, true, {}, proxy.Url(), 200, "", 1},
      {direct, true, {{"https_proxy", proxy.Url()}}, "", 200, "", 1},
      {direct, true, {{"HTTPS_PROXY", proxy.Url()}}, "", 200, "", 1},
      {direct, true, {{"all_proxy", proxy.Url()}}, "", 200, "", 1},
      {direct, true, {{"ALL_PROXY", proxy.Url()}}, "", 200, "", 1},
      // Exempt from the proxy: the request goes straight to the server, but
      // which hosts no_proxy names is not worked out.
      {direct, true, {{"https_proxy", proxy.Url()}, {"no_proxy", "127.0.0.1"}}, "", 200, "", 0},
      // Variables libcurl does not read for the request: nothing is proxied.
      {direct, true, {{"http_proxy", proxy.Url()}, {"https_proxy", ""}}, "", 200, "127.0.0.1", 0},
      {target.Url("/echo"), true, {{"HTTP_PROXY", proxy.Url()}, {"https_proxy", proxy.Url()}}, "",
       200, "127.0.0.1", 0},
  };
  for (const auto& c : cases) {
    const ProxyEnvironment environment(c.environment);
    settings_->m_followRedirects = c.followRedirects;
    settings_->m_proxy = CopiedUString<UTF8>(Text(c.proxySetting));
    const std::size_t tunnelsBefore = proxy.Requests().size();
    HTTPRequestSender sender(*settings_);
    const std::string label = c.url + " " + c.proxySetting + " " + testing::PrintToString(c.environment);
    EXPECT_EQ(Exchange(sender, HTTPMethod::GET, c.url).status, c.status) << label;
    const CopiedUString<UTF8> address = sender.ConnectedAddress();
    EXPECT_EQ(std::string(address.begin(), address.end()), c.address) << label;
    EXPECT_EQ(proxy.Requests().size() - tunnelsBefore, c.tunnels) << label;
  }
}

// A user agent that is set goes to the proxy's CONNECT and to the server;
// an empty one to neither, not even as an empty line.
TEST_F(SenderTest, TheUserAgentThroughAProxy) {
  const ProxyEnvironment environment;
  LoopbackProxy proxy;
  settings_->m_proxy = CopiedUString<UTF8>(Text(proxy.Url()));
  for (const std::string agent : {"agent/1", ""}) {
    settings_->m_userAgent = CopiedUString<UTF8>(Text(agent));
    const std::size_t headsBefore = proxy.Heads().size();
    const std::size_t logBefore = Logged("/echo").size();
    HTTPRequestSender sender(*settings_);
    EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/echo")).status, 200u) << agent;
    const std::vector<std::string> heads = proxy.Heads();
    ASSERT_EQ(heads.size(), headsBefore + 1) << agent;
    const std::string& head = heads.back();
    EXPECT_EQ(head.rfind("CONNECT ", 0), 0u) << head;
    EXPECT_EQ(head.find("User-Agent:") != std::string::npos, !agent.empty()) << head;
    if (!agent.empty()) {
      EXPECT_NE(head.find("\nUser-Agent: " + agent + "\n"), std::string::npos) << head;
    }
    const LoggedRequest request = Logged("/echo").at(logBefore);
    EXPECT_EQ(request.Header("User-Agent"),
              agent.empty() ? std::vector<std::string>{} : std::vector<std::string>{agent});
  }
}

TEST_F(SenderTest, ReadsStatusHeaderLinesAndTrailers) {
  HTTPRequestSender sender(*settings_);
  sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/chunked?pieces=3&trailer=sum")));
  sender.BeginBody(0);
  EXPECT_EQ(sender.StatusCode(), 200u);
  EXPECT_EQ(std::string(sender.ReasonPhrase().begin(), sender.ReasonPhrase().end()), "OK");
  const std::string before(sender.HeaderLines().begin(), sender.HeaderLines().end());
  EXPECT_NE(before.find("Transfer-Encoding: chunked\r\n"), std::string::npos);
  EXPECT_NE(before.find("Trailer: X-Trailer\r\n\r\n"), std::string::npos)
      << testing::PrintToString(before);
  const AutoUString<UTF8> body = ReadText(sender.BodyReader());
  EXPECT_EQ(std::string(body.begin(), body.end()), "piece 0;piece 1;piece 2;");
  const std::string after(sender.HeaderLines().begin(), sender.HeaderLines().end());
  // The trailer follows the empty line that closed the header block.
  EXPECT_TRUE(after.ends_with("\r\n\r\nX-Trailer: sum\r\n")) << testing::PrintToString(after);

  // HEAD: the header block ends with the empty line, and there is no body.
  sender.StartRequest(HTTPMethod::HEAD, Text(server_->Url("/status?code=200&body=abc")));
  sender.BeginBody(0);
  EXPECT_EQ(sender.StatusCode(), 200u);
  const std::string head(sender.HeaderLines().begin(), sender.HeaderLines().end());
  EXPECT_TRUE(head.ends_with("\r\n\r\n")) << testing::PrintToString(head);
  EXPECT_FALSE(sender.BodyReader().HasMore());
}

TEST_F(SenderTest, HeaderValuesPushedInPiecesArriveAsOneHeader) {
  HTTPRequestSender sender(*settings_);
  sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/echo")));
  DataReceiver& value = sender.BeginHeader("X-Pieces");
  value.Begin();
  for (const char* piece : {"one", "-", "two"}) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece);
    value.Receive(bytes, bytes + std::strlen(piece));
  }
  value.End();
  sender.EndHeader();
  SendHeaders(sender, HTTPHeaderMap());  // an empty map sends nothing
  sender.BeginBody(0);
  EXPECT_EQ(sender.StatusCode(), 200u);
  const LoggedRequest request = Logged("/echo").at(0);
  EXPECT_EQ(request.Header("X-Pieces"), std::vector<std::string>{"one-two"});
}

TEST_F(SenderTest, HeadersHoldingLineBreaksOrNulAreRefusedAndNothingIsSent) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> refused[] = {
      {"X-A\r\nInjected", "v"},  // would start a header line of its own
      {"X-A\n", "v"},
      {"X-A\0B"s, "v"},
      {"X-A", "first\nsecond"},  // a line break inside a value
      {"X-A", "v\r"},
      {"X-A", "cut\0here"s},  // would be cut at the NUL
  };
  HTTPRequestSender sender(*settings_);
  for (const auto& [name, value] : refused) {
    SetUp();
    sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/echo")));
    EXPECT_THROW(SendHeader(sender, Text(name), Text(value)), InvalidRequestHeader)
        << testing::PrintToString(name + ": " + value);
    // Going on regardless sends nothing either.
    EXPECT_THROW(sender.BeginBody(0), InvalidRequestHeader);
    EXPECT_TRUE(Logged("/echo").empty());
  }
  // The next request on the sender goes out as usual.
  SetUp();
  const Exchanged answer = Exchange(sender, HTTPMethod::GET, server_->Url("/echo"), {{"X-A", "v"}});
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(Logged("/echo").at(0).Header("X-A"), std::vector<std::string>{"v"});
}

TEST_F(SenderTest, TextsHoldingANulAreRefusedBeforeLibcurlSeesThem) {
  // libcurl would read each only up to the NUL: another resource, user or
  // password than the one given.
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string path;  // of the URL
    std::string user;
    std::string password;
  };
  const Case cases[] = {
      {"URL", "/echo\0/elsewhere"s, "", ""},
      {"user name", "/echo", "alice\0junk"s, "secret"},
      {"password", "/echo", "alice", "secret\0junk"s},
  };
  HTTPRequestSender sender(*settings_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A request before, whose URL the handle still holds.
    EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/echo")).status, 200u);
    SetUp();
    settings_->m_credentials.m_user = CopiedUString<UTF8>(Text(c.user));
    settings_->m_credentials.m_password = CopiedUString<UTF8>(Text(c.password));
    try {
      sender.StartRequest(HTTPMethod::GET, Text(server_->Url(c.path)));
      ADD_FAILURE() << "not refused";
    } catch (const InvalidRequestText& error) {
      EXPECT_EQ(std::string(error.what()),
                std::string("The request's ") + c.what + " holds a NUL character.");
    }
    // Going on regardless sends nothing either.
    EXPECT_THROW(sender.BeginBody(0), InvalidRequestText);
    EXPECT_EQ(server_->Log().size(), logStart_);
    settings_->m_credentials = HTTPCredentials();
  }
}

TEST_F(SenderTest, AHostWithNonASCIICharactersReachesLibcurlInItsASCIIForm) {
  // Fullwidth "localhost": the certificate names "localhost", which libcurl
  // checks the ASCII form against.
  const std::string fullwidth =
      "\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88\xEF\xBD\x8F"
      "\xEF\xBD\x93\xEF\xBD\x94";
  const std::string port = std::to_string(server_->Port());
  HTTPRequestSender sender(*settings_);
  const Exchanged answer =
      Exchange(sender, HTTPMethod::GET, "https://" + fullwidth + ":" + port + "/echo");
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(Logged("/echo").at(0).Header("Host"), std::vector<std::string>{"localhost:" + port});
  // A host without an ASCII form fails as libcurl fails a bad URL, and
  // nothing is sent: fullwidth '@' would map to a user-information mark.
  SetUp();
  const std::pair<int, std::string> failure = CurlFailure([&] {
    Exchange(sender, HTTPMethod::GET,
             "https://\xEF\xBD\x81\xEF\xBC\xA0localhost:" + port + "/echo");
  });
  EXPECT_EQ(failure.first, 3) << failure.second;
  EXPECT_EQ(server_->Log().size(), logStart_);
}

TEST_F(SenderTest, AHeadLeavesTheNextRequestOnTheSenderItsBody) {
  HTTPRequestSender sender(*settings_);
  const std::string url = server_->Url("/status?code=200&body=abc");
  EXPECT_EQ(Exchange(sender, HTTPMethod::HEAD, url).body, "");
  for (const HTTPMethod method : {HTTPMethod::DELETE, HTTPMethod::GET}) {
    SetUp();
    const Exchanged answer = Exchange(sender, method, url);
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body, "abc") << static_cast<int>(method);
    ASSERT_EQ(Logged("/status").size(), 1u);
    EXPECT_EQ(Logged("/status")[0].method, method == HTTPMethod::DELETE ? "DELETE" : "GET");
  }
}

TEST_F(SenderTest, AKeptConnectionIsClosedWhenTheNextReplacesItAndAtTheEnd) {
  // Each answer closes its connection, so that every request makes a new one.
  TestServer closing(true, R"({"GET /close": {"status": 200, "body": "bye",
                                              "headers": [["Connection", "close"]]}})");
  settings_->m_keepConnection = true;
  const long before = OpenDescriptorCount();
  {
    HTTPRequestSender sender(*settings_);
    ASSERT_EQ(Exchange(sender, HTTPMethod::GET, closing.Url("/close")).body, "bye");
    // The handles' own descriptors and the one connection kept.
    const long afterFirst = OpenDescriptorCount();
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(Exchange(sender, HTTPMethod::GET, closing.Url("/close")).body, "bye") << i;
    }
    EXPECT_EQ(OpenDescriptorCount(), afterFirst);
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(SenderTest, ReadingTheStatusBeforeTheBodyStartsFails) {
  HTTPRequestSender sender(*settings_);
  sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/echo")));
  EXPECT_THROW(sender.StatusCode(), curl::multi_info_read_Failed);
}

TEST_F(SenderTest, AStalledServerFailsWithTheIdleTimeout) {
  settings_->m_idleTimeout = 1000000;
  HTTPRequestSender sender(*settings_);
  for (const char* path : {"/stall-headers?seconds=20", "/stall?after=100&seconds=20"}) {
    const auto start = std::chrono::steady_clock::now();
    const auto [code, text] = CurlFailure([&] { Exchange(sender, HTTPMethod::GET, server_->Url(path)); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(code, 28) << path;
    EXPECT_EQ(text, "HTTP Error 28: Timeout was reached") << path;
    // Noticed long before the server gives up after 20 s, however loaded
    // the machine.
    EXPECT_LT(waited, std::chrono::seconds(15)) << path;
  }
}

// The whole request's limit ends a body that keeps coming, never idle for
// long; it holds for the requests it is set for, and a request without it
// is not cut.
TEST_F(SenderTest, AWholeRequestLimitEndsABodyThatKeepsComing) {
  settings_->m_idleTimeout = 30000000;
  HTTPRequestSender sender(*settings_);
  settings_->m_totalTimeout = 2000000;
  const auto start = std::chrono::steady_clock::now();
  const auto [code, text] = CurlFailure(
      [&] { Exchange(sender, HTTPMethod::GET, server_->Url("/trickle?size=4000&rate=100")); });
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(code, 28) << text;
  // Long before the 40 s the body would take, however loaded the machine.
  EXPECT_LT(waited, std::chrono::seconds(20));
  EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/large?size=10")).body,
            PatternBytes(10));
  settings_->m_totalTimeout = 0;
  EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/trickle?size=400&rate=100")).body,
            PatternBytes(400));
}

TEST_F(SenderTest, TransportFaultsAreCurlErrorsAndTheSenderGoesOn) {
  HTTPRequestSender sender(*settings_);
  const auto [dropCode, dropText] =
      CurlFailure([&] { Exchange(sender, HTTPMethod::GET, server_->Url("/drop")); });
  EXPECT_EQ(dropCode, 52) << dropText;
  const auto [resetCode, resetText] = CurlFailure([&] {
    Exchange(sender, HTTPMethod::PUT, server_->Url("/reset?after=65536"), {}, PatternBytes(3 << 20));
  });
  EXPECT_TRUE(resetCode == 55 || resetCode == 56) << resetCode << " " << resetText;
  EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/echo")).status, 200u);
}

TEST_F(SenderTest, ProgressReportsTheFractionOfTheBodySent) {
  struct Recorder : ProgressReceiver {
    void Progress(double fraction) override { reports.push_back(fraction); }
    std::vector<double> reports;
  } recorder;
  settings_->m_progress = &recorder;
  HTTPRequestSender sender(*settings_);
  Exchange(sender, HTTPMethod::PUT, server_->Url("/echo"), {}, PatternBytes(4000), 1000);
  EXPECT_EQ(recorder.reports, (std::vector<double>{0.0, 0.25, 0.5, 0.75, 1.0}));
}

TEST_F(SenderTest, EachRequestCarriesWhatItsOwnSettingsAndHeadersSay) {
  TestServer otherHost(false);
  for (const bool sameServer : {true, false}) {
    SCOPED_TRACE(sameServer ? "same server" : "another server");
    SetUp();
    settings_ = TrustingSettings();
    HTTPRequestSender sender(*settings_);
    settings_->m_credentials.m_user = CopiedUString<UTF8>(Text("alice"));
    settings_->m_credentials.m_password = CopiedUString<UTF8>(Text("secret"));
    settings_->m_range = CopiedUString<UTF8>(Text("0-3"));
    Exchange(sender, HTTPMethod::GET, server_->Url("/echo"), {{"Accept-Encoding", "gzip"}});
    const LoggedRequest first = Logged("/echo").at(0);
    EXPECT_EQ(first.Header("Authorization"), std::vector<std::string>{"Basic YWxpY2U6c2VjcmV0"});
    EXPECT_EQ(first.Header("Range"), std::vector<std::string>{"bytes=0-3"});
    EXPECT_EQ(first.Header("Accept-Encoding"), std::vector<std::string>{"gzip"});

    // Cleared in the settings, and no Accept-Encoding header this time.
    settings_->m_credentials = HTTPCredentials();
    settings_->m_range = CopiedUString<UTF8>();
    const std::size_t before = (sameServer ? server_->Log() : otherHost.Log()).size();
    const std::string url = sameServer ? server_->Url("/echo") : otherHost.Url("/echo");
    EXPECT_EQ(Exchange(sender, HTTPMethod::GET, url).status, 200u);
    const std::vector<LoggedRequest> after = sameServer ? server_->Log() : otherHost.Log();
    ASSERT_EQ(after.size(), before + 1);
    const LoggedRequest& second = after.back();
    for (const char* name : {"Authorization", "Range", "Accept-Encoding"}) {
      EXPECT_TRUE(second.Header(name).empty()) << name;
    }
  }
}

TEST_F(SenderTest, SettingsThatBecomeHeaderLinesAreCheckedAsHeadersAre) {
  const struct {
    std::string userAgent;
    std::string range;
    bool refused;
  } cases[] = {
      {"agent/1\r\nX-Injected: 1", "", true},
      {"agent/1\nX-Injected: 1", "", true},
      {"", "0-3\r\nX-Injected: 1", true},
      {"", "0-3\rX", true},
      {"agent/1", "0-3", false},  // as before
  };
  HTTPRequestSender sender(*settings_);
  for (const auto& c : cases) {
    SetUp();
    settings_->m_userAgent = CopiedUString<UTF8>(Text(c.userAgent));
    settings_->m_range = CopiedUString<UTF8>(Text(c.range));
    const std::string label = testing::PrintToString(c.userAgent + "|" + c.range);
    if (c.refused) {
      EXPECT_THROW(sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/echo"))), InvalidRequestHeader)
          << label;
      EXPECT_THROW(sender.BeginBody(0), InvalidRequestHeader) << label;
      EXPECT_EQ(server_->Log().size(), logStart_) << label;
    } else {
      EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/echo")).status, 200u);
      const LoggedRequest request = Logged("/echo").at(0);
      EXPECT_EQ(request.Header("User-Agent"), std::vector<std::string>{c.userAgent});
      EXPECT_EQ(request.Header("Range"), std::vector<std::string>{"bytes=" + c.range});
      EXPECT_TRUE(request.Header("X-Injected").empty());
    }
  }
}

TEST_F(SenderTest, TheCallersTimeBetweenReadsIsNotTheServersSilence) {
  // The server sends the whole body at once; the reader takes longer than
  // the idle time-out between some of its reads.
  settings_->m_idleTimeout = 2000000;
  HTTPRequestSender sender(*settings_);
  sender.StartRequest(HTTPMethod::GET, Text(server_->Url("/large?size=3145728")));
  sender.BeginBody(0);
  EXPECT_EQ(sender.StatusCode(), 200u);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  std::vector<std::uint8_t> piece(65536);
  std::string body;
  DataReader& reader = sender.BodyReader();
  for (int reads = 0; reader.HasMore(); ++reads) {
    ByteCursor out{piece.data(), piece.data() + piece.size()};
    reader.Read(out);
    body.append(reinterpret_cast<const char*>(piece.data()),
                static_cast<std::size_t>(out.position - piece.data()));
    if (reads < 2) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }
  EXPECT_TRUE(body == PatternBytes(3145728)) << body.size();
}

TEST_F(SenderTest, TheLongestTimeLimitsAreHeldToWhatTheClockTakes) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  settings_->m_idleTimeout = kMax;
  settings_->m_connectTimeout = kMax;
  {
    HTTPRequestSender sender(*settings_);
    EXPECT_EQ(Exchange(sender, HTTPMethod::POST, server_->Url("/echo"), {}, "body").body, "body");
    EXPECT_EQ(Exchange(sender, HTTPMethod::GET, server_->Url("/large?size=1048576")).body.size(), 1048576u);
  }
}
