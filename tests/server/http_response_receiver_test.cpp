// Whole exchanges pushed into response receivers, against the test server.
#include "server/http_response_receiver.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/ignore_receivers.h"
#include "http/http_response_reader.h"
#include "http/request_body_check.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"

namespace {

std::string StringOf(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }
CopiedUString<UTF8> U8(const std::string& text) { return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(text))); }

class ResponseReceiverTest : public testing::Test {
 protected:
  void SetUp() override { SetUpCryptoForTests(); }
};

TEST_F(ResponseReceiverTest, TheMakerKeepsRepeatedHeadersAndTheBody) {
  TestServer server(true, R"({"GET /r": {"status": 200, "body": "the body",
      "headers": [["X-Twice", "one"], ["x-twice", "two"]]},
    "GET /empty": {"status": 200}})");
  auto settings = TrustingSettings();
  HTTPResponse response;
  HTTPResponseMaker maker(response);
  GetHTTP(U8(server.Url("/r")), maker, *settings, HTTPHeaderMap());
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(StringOf(response.body.Text()), "the body");
  EXPECT_EQ(StringOf(response.connectedAddress.Text()), "127.0.0.1");
  const HTTPHeaderMap::Values* twice = response.headers.Find(UTextRange<UTF8>("X-TWICE"));
  ASSERT_NE(twice, nullptr);
  ASSERT_EQ(twice->size(), 2u);
  EXPECT_EQ(StringOf((*twice)[0].Text()), "one");
  EXPECT_EQ(StringOf((*twice)[1].Text()), "two");

  HTTPResponse empty;
  HTTPResponseMaker emptyMaker(empty);
  GetHTTP(U8(server.Url("/empty")), emptyMaker, *settings, HTTPHeaderMap());
  EXPECT_TRUE(empty.body.IsEmpty());
}

TEST_F(ResponseReceiverTest, OnlyA200PassesGetHTTP200) {
  TestServer server;
  auto settings = TrustingSettings();
  for (const auto& [code, reason] : {std::pair{204, "Nothing"}, std::pair{201, "Made"}}) {
    try {
      GetHTTP200(U8(server.Url("/status?code=" + std::to_string(code) + "&reason=" + reason)),
                 IgnoreDataReceiver::Instance(), *settings, HTTPHeaderMap());
      ADD_FAILURE() << code;
    } catch (const UnexpectedHTTPResponse& error) {
      EXPECT_EQ(error.StatusCode(), code);
      EXPECT_EQ(StringOf(error.Message()),
                "Unexpected HTTP response: " + std::to_string(code) + " " + reason);
    }
  }
}

// A body reader that holds more or fewer bytes than the size given (a body
// file that grew or shrank) sends no request beyond that size.
TEST_F(ResponseReceiverTest, SendHTTPRequestSendsExactlyTheSizeGiven) {
  TestServer server;
  auto settings = TrustingSettings();
  const std::string smuggling = "hello" + std::string("GET /smuggled HTTP/1.1\r\nHost: x\r\n\r\n");
  const struct {
    std::string body;
    std::uint64_t size;
    bool refused;
  } cases[] = {
      {smuggling, 5, true},
      {"hel", 5, true},
      {"hello", 5, false},  // as before
  };
  for (const auto& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.body.data());
    ConstDataReader body(bytes, bytes + c.body.size());
    HTTPResponse response;
    HTTPResponseMaker maker(response);
    if (c.refused) {
      EXPECT_THROW(SendHTTPRequest(HTTPMethod::POST, U8(server.Url("/echo")), body, c.size, maker,
                                   *settings, HTTPHeaderMap()),
                   InvalidRequestBody)
          << c.body;
    } else {
      SendHTTPRequest(HTTPMethod::POST, U8(server.Url("/echo")), body, c.size, maker, *settings,
                      HTTPHeaderMap());
      EXPECT_EQ(StringOf(response.body.Text()), c.body);
    }
  }
  for (const LoggedRequest& request : server.Log()) EXPECT_NE(request.path, "/smuggled");
}

// A response read before: the header lines as given, an empty body.
class ReadResponse : public HTTPResponseReader {
 public:
  explicit ReadResponse(std::string lines) : lines_(std::move(lines)) {}
  std::uint32_t StatusCode() override { return 200; }
  UTextRange<UTF8> ReasonPhrase() override { return UTextRange<UTF8>("OK"); }
  UTextRange<UTF8> HeaderLines() override { return UTextRange<UTF8>(std::string_view(lines_)); }
  DataReader& BodyReader() override { return body_; }

 private:
  std::string lines_;
  ConstDataReader body_{nullptr, nullptr};
};

// Records the header events as "name=value".
class HeaderLog : public HTTPResponseReceiver {
 public:
  void Header(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) override {
    fields.push_back(StringOf(name) + "=" + StringOf(value));
  }
  std::vector<std::string> fields;
};

// The header block is read as a client may read it (RFC 9112): LF alone
// ends a line, a folded field is one field with a space at the fold.
TEST(ForwardHTTPResponseTest, ReadsTheHeaderBlockTolerantly) {
  using Fields = std::vector<std::string>;
  const struct {
    const char* lines;
    Fields fields;
  } cases[] = {
      {"A: 1\r\nB: 2\r\n\r\n", {"A=1", "B=2"}},
      {"A: 1\nB: 2\n\n", {"A=1", "B=2"}},
      {"A: 1\r\nB: 2\n\r\n", {"A=1", "B=2"}},
      {"A: one \r\n  two\r\n\tthree\r\nB: 2\r\n\r\n", {"A=one two three", "B=2"}},
      {"A:\n two\n\n", {"A=two"}},
      {" lost\nA: 1\n\n", {"A=1"}},  // a continuation of nothing is dropped
      {"A: 1\n\nB: 2\n", {"A=1"}},   // the empty line ends the block
      {"\rA: 1\r\n\r\n", {"A=1"}},  // a CR alone at the start of a line
      {"A: 1", {"A=1"}},
      {"", {}},
      // A line that is no header field is passed over; the fields around
      // it still count.
      {"X-Other : v\r\nA: 1\r\n\r\n", {"A=1"}},  // a blank before the colon
      {"A: 1\nno colon\nB: 2\n\n", {"A=1", "B=2"}},
      {"A: 1\r\n: v\r\nB: a\x01b\r\nC: a\rb\r\nD: 4\r\n\r\n", {"A=1", "D=4"}},
      {"A: 1\r\nX-Other : one\r\n two\r\nB: 2\r\n", {"A=1", "B=2"}},  // and its fold
      {"Bad Name: v", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    ReadResponse response(c.lines);
    HeaderLog log;
    ForwardHTTPResponse(response, log);
    EXPECT_EQ(log.fields, c.fields);
  }
}

}  // namespace
