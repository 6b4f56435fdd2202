// Requests through a data source to the local test server.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "base/strings/auto_ustring.h"
#include "base/pipeline/data_pumps.h"
#include "http/send_headers.h"
#include "base/registry/registry_value_access.h"
#include "server/server_data_source.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"
#include "tests/win32/registry_test_support.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

// Sends the data source's API headers through its receiver and reads the
// whole response, as the request command does.
Exchanged Request(ServerDataSource& source, HTTPMethod method, const std::string& url,
                  const std::string& body = "") {
  // The receiver and the response reader belong to the same source, and the order matters: start,
  // headers, body, end, and only then the response.
  HTTPRequestReceiver& receiver = source.Receiver();
  receiver.StartRequest(method, Text(url));
  SendHeaders(receiver, source.APIRequestHeaders());
  // This is called even for an empty body, with size 0; the receiver it returns is used only when
  // there are bytes to send.
  DataReceiver& bodyReceiver = receiver.BeginBody(body.size());
  if (!body.empty()) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    bodyReceiver.Begin();
    bodyReceiver.Receive(bytes, bytes + body.size());
    bodyReceiver.End();
  }
  receiver.EndRequest();
  Exchanged result;
  HTTPResponseReader& response = source.Sender().ResponseReader();
  result.status = response.StatusCode();
  const AutoUString<UTF8> text = ReadText(response.BodyReader());
  result.body.assign(text.begin(), text.end());
  return result;
}

ServerConnectionParameters WithToken(const std::string& url) {
  // User and password are empty, so the session token is the only credential.
  return ServerConnectionParameters(Text(url), Text(""), Text(""),
                                    std::make_unique<SessionToken>(Text("token")), nullptr);
}

class ServerExchangeTest : public TestServerSuite<false> {
 protected:
  // Each test gets its own hive, so a setting stored by one does not reach the next.
  PrivateRegistry registry_;
};

}  // namespace

TEST_F(ServerExchangeTest, RequestsCarryExactlyTheStandardHeaders) {
  // The requests do not go to this URL but to the full one handed to StartRequest, on the suite's
  // own server.
  ServerDataSource source(WithToken("https://127.0.0.1:52311"));
  for (const auto& [method, name, body] :
       {std::tuple{HTTPMethod::GET, "GET", ""}, std::tuple{HTTPMethod::PUT, "PUT", "{}"},
        std::tuple{HTTPMethod::POST, "POST", "x"}, std::tuple{HTTPMethod::DELETE, "DELETE", ""}}) {
    // The log grows with each row of this loop, so the test counts from what is already there.
    const std::size_t before = server_->Log().size();
    EXPECT_EQ(Request(source, method, server_->Url("/echo"), body).status, 200u);
    const std::vector<LoggedRequest> log = server_->Log();
    // This has to stop the test on failure, because back() on an empty log is undefined.
    ASSERT_EQ(log.size(), before + 1);
    const LoggedRequest& request = log.back();
    EXPECT_EQ(request.method, name);
    std::vector<std::string> names = request.HeaderNames();
    // Both lists are sorted, since the order of sending does not matter here; a missing, extra or
    // repeated name still fails the comparison.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"Accept", "Accept-Encoding", "DatabaseVersion", "Host",
                                         "SessionToken"};
    // GET and DELETE have no body here and carry neither header, although BeginBody was called
    // with size 0.
    if (*body != '\0') expected.insert(expected.end(), {"Content-Length", "Content-Type"});
    if (method == HTTPMethod::PUT && *body == '\0') expected.push_back("Content-Length");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << name;
    // The five bytes of "token" make eight Base64 characters, the last a pad. Comparing with a
    // list of one also fails if the header is sent twice.
    EXPECT_EQ(request.Header("SessionToken"), std::vector<std::string>{"dG9rZW4="});
    EXPECT_EQ(request.Header("DatabaseVersion"), std::vector<std::string>{"Tessary 11.113"});
    EXPECT_EQ(request.Header("Accept-Encoding"), std::vector<std::string>{"identity"});
    EXPECT_EQ(request.body, body);
  }
}

TEST_F(ServerExchangeTest, ARedirectWithTheSessionTokenIsNotFollowed) {
  // The redirect target is a second server with its own log, so a followed redirect would show
  // there.
  TestServer target(false);
  ServerDataSource source(WithToken("https://127.0.0.1:52311"));
  const Exchanged answer =
      Request(source, HTTPMethod::GET, server_->Url("/redirect?code=302&to=" + target.Url("/echo")));
  // The caller gets the redirect answer itself, with its status and body, and no error is raised.
  EXPECT_EQ(answer.status, 302u);
  EXPECT_EQ(answer.body, "redirected");
  EXPECT_TRUE(target.Log().empty());
}

TEST_F(ServerExchangeTest, AStalledServerFailsWithinTheConfiguredIdleTimeout) {
  const std::string key = "Software\\Quillon\\TessaryClient\\Settings\\Client\\_VOQData_Comm_TimeoutSeconds";
  // This cuts the idle limit from its default of 600 seconds to 1. It is stored before the source
  // is built, so the source cannot have read the default.
  ASSERT_TRUE(Windows::SetRegistryString(win32::HKEY_LOCAL_MACHINE, Text(key), "value", "1"));
  ServerDataSource source(WithToken("https://127.0.0.1:52311"));
  const auto start = std::chrono::steady_clock::now();
  const auto [code, text] =
      CurlFailure([&] { Request(source, HTTPMethod::GET, server_->Url("/stall-headers?seconds=20")); });
  // 28 is libcurl's code for an operation that timed out.
  EXPECT_EQ(code, 28);
  EXPECT_EQ(text, "HTTP Error 28: Timeout was reached");
  // Long before the server's 20 s stall ends, however loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// No stored certificate, masthead or custom folder and no system trust: the
// handshake fails and nothing reaches the server.
TEST_F(ServerExchangeTest, AServerNothingTrustsIsRefusedBeforeTheRequest) {
  // Made without the false argument, this server speaks TLS, unlike the suite's.
  TestServer tls;
  ServerDataSource source(WithToken(tls.Url("")));
  const auto [code, text] = CurlFailure([&] { Request(source, HTTPMethod::GET, tls.Url("/echo")); });
  // 60 is libcurl's code for a peer certificate that failed verification.
  EXPECT_EQ(code, 60) << text;
  EXPECT_TRUE(tls.Log().empty());
}
