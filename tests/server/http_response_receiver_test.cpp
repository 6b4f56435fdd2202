// Whole exchanges pushed into response receivers, against the test server.
#include "server/http_response_receiver.h"

#include <string>

#include <gtest/gtest.h>

#include "base/pipeline/ignore_receivers.h"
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

}  // namespace
