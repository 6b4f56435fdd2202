// A request body reaches the server exactly as announced: never more bytes
// than the size given to BeginBody, never fewer without a failure, and never
// dropped by a method that sends none.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "http/http_request_sender.h"
#include "http/request_body_check.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

const std::string kSmuggled = "GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n";

class RequestBodySizeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetUpCryptoForTests();
    tls_ = new TestServer(true);
    plain_ = new TestServer(false);
  }
  static void TearDownTestSuite() {
    delete tls_;
    delete plain_;
  }

  static TestServer& Server(bool tls) { return tls ? *tls_ : *plain_; }

  // How many requests for the path either server logged.
  static std::size_t LoggedCount(const std::string& path) {
    std::size_t count = 0;
    for (TestServer* server : {tls_, plain_}) {
      for (const LoggedRequest& request : server->Log()) count += request.path == path ? 1 : 0;
    }
    return count;
  }

  // Starts the request, announces the size and pushes the pieces.
  static void Push(HTTPRequestSender& sender, HTTPMethod method, const std::string& url,
                   std::uint64_t size, const std::vector<std::string>& pieces) {
    sender.StartRequest(method, Text(url));
    DataReceiver& body = sender.BeginBody(size);
    body.Begin();
    for (const std::string& piece : pieces) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
      body.Receive(bytes, bytes + piece.size());
    }
    body.End();
  }

  // A request after a refused one, on the same sender, goes out whole.
  static void ExpectNextRequestWhole(HTTPRequestSender& sender, bool tls) {
    const Exchanged answer =
        Exchange(sender, HTTPMethod::POST, Server(tls).Url("/echo"), {}, "after");
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body, "after");
  }

  static inline TestServer* tls_ = nullptr;
  static inline TestServer* plain_ = nullptr;
  std::unique_ptr<HTTPRequestSettings> settings_ = TrustingSettings();
};

}  // namespace

TEST_F(RequestBodySizeTest, BytesBeyondTheAnnouncedSizeAreRefusedAndNeverSent) {
  const struct {
    HTTPMethod method;
    bool tls;
    std::vector<std::string> pieces;
  } cases[] = {
      {HTTPMethod::POST, true, {"hello", kSmuggled}},  // a second request, after the body
      {HTTPMethod::POST, false, {"hello", kSmuggled}},
      {HTTPMethod::PUT, true, {"hello", kSmuggled}},
      {HTTPMethod::PUT, false, {"hello", kSmuggled}},
      {HTTPMethod::POST, true, {"hello" + kSmuggled}},  // in the same piece
      {HTTPMethod::PUT, false, {"hel", "lo", "!"}},
  };
  HTTPRequestSender sender(*settings_);
  for (const auto& c : cases) {
    const std::string label = std::to_string(static_cast<int>(c.method)) + (c.tls ? " https " : " http ") +
                              testing::PrintToString(c.pieces);
    try {
      Push(sender, c.method, Server(c.tls).Url("/echo"), 5, c.pieces);
      ADD_FAILURE() << "not refused: " << label;
    } catch (const InvalidRequestBody& error) {
      EXPECT_STREQ(error.what(), "The request's body is longer than the 5 bytes announced.") << label;
    }
    // The request is over: the response side says why, and so does the end.
    EXPECT_THROW(sender.StatusCode(), InvalidRequestBody) << label;
    EXPECT_THROW(sender.EndRequest(), InvalidRequestBody) << label;
    ExpectNextRequestWhole(sender, c.tls);
  }
  EXPECT_EQ(LoggedCount("/smuggled"), 0u);
  // The announced size itself, in pieces, goes out as before.
  EXPECT_EQ(Exchange(sender, HTTPMethod::POST, tls_->Url("/echo"), {}, "hello", 2).body, "hello");
}

TEST_F(RequestBodySizeTest, ABodyShorterThanAnnouncedFailsWhenTheRequestEnds) {
  settings_->m_idleTimeout = 60000000;  // far longer than the failure may take
  HTTPRequestSender sender(*settings_);
  for (const bool tls : {true, false}) {
    for (const bool endRequest : {true, false}) {
      const auto start = std::chrono::steady_clock::now();
      Push(sender, HTTPMethod::POST, Server(tls).Url("/echo"), 10, {"hello"});
      try {
        // A caller may also turn to the response without ending the request.
        if (endRequest) sender.EndRequest();
        sender.StatusCode();
        ADD_FAILURE() << "not refused " << tls << endRequest;
      } catch (const InvalidRequestBody& error) {
        EXPECT_STREQ(error.what(), "The request's body is shorter than the 10 bytes announced.");
      }
      std::uint8_t byte = 0;
      ByteCursor out{&byte, &byte + 1};
      EXPECT_THROW(sender.BodyReader().Read(out), InvalidRequestBody);
      // Not the idle time-out: the failure comes at once.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
      ExpectNextRequestWhole(sender, tls);
    }
  }
}

TEST_F(RequestBodySizeTest, ABodyForAMethodThatSendsNoneIsRefusedNotDropped) {
  const struct {
    HTTPMethod method;
    const char* name;
  } methods[] = {
      {HTTPMethod::GET, "GET"},   {HTTPMethod::DELETE, "DELETE"}, {HTTPMethod::HEAD, "HEAD"},
      {HTTPMethod::OPTIONS, "OPTIONS"}, {HTTPMethod::TRACE, "TRACE"},
  };
  HTTPRequestSender sender(*settings_);
  for (const auto& m : methods) {
    const std::string path = std::string("/status-") + m.name;
    sender.StartRequest(m.method, Text(tls_->Url(path)));
    try {
      sender.BeginBody(3);
      ADD_FAILURE() << "not refused: " << m.name;
    } catch (const InvalidRequestBody& error) {
      EXPECT_STREQ(error.what(), "The request's method sends no body, but 3 bytes were announced.");
    }
    EXPECT_THROW(sender.StatusCode(), InvalidRequestBody) << m.name;
    // Without a body the method goes out as before.
    const Exchanged answer = Exchange(sender, m.method, tls_->Url(path));
    EXPECT_EQ(answer.status, 404u) << m.name;
    std::vector<LoggedRequest> logged;
    for (const LoggedRequest& request : tls_->Log()) {
      if (request.path == path) logged.push_back(request);
    }
    ASSERT_EQ(logged.size(), 1u) << m.name;
    EXPECT_EQ(logged[0].method, m.name);
    EXPECT_EQ(logged[0].bodySize, 0u) << m.name;
    EXPECT_TRUE(logged[0].Header("Content-Length").empty()) << m.name;
  }
  // POST and PUT carry theirs.
  for (const HTTPMethod method : {HTTPMethod::POST, HTTPMethod::PUT}) {
    EXPECT_EQ(Exchange(sender, method, tls_->Url("/echo"), {}, "abc").body, "abc");
  }
}
