// What the sender tests share: one whole exchange through a sender, and
// settings that trust the test server's root.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "http/curl_error.h"
#include "http/http_request_sender.h"
#include "http/http_request_settings.h"
#include "tests/http/test_server.h"
#include "url/http_method.h"

struct Exchanged {
  std::uint32_t status = 0;
  std::string reason;
  std::string headerLines;  // after the whole body was read (trailers included)
  std::string body;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Sends the request (the body in pieces of the given size, BeginBody unless
// a content type is given) and reads the whole response.
Exchanged Exchange(HTTPRequestSender& sender, HTTPMethod method, const std::string& url,
                   const HeaderList& headers = {}, const std::string& body = "",
                   std::size_t piece = 65536, const char* contentType = nullptr);

// Fresh settings whose CA file is the test root.
std::unique_ptr<HTTPRequestSettings> TrustingSettings();

// The text of what the call throws as curl::Error, with its code; code -1
// and the text of any other exception when it throws something else; 0 and
// empty when it throws nothing.
template <class Call>
std::pair<int, std::string> CurlFailure(Call call) {
  try {
    call();
  } catch (const curl::Error& error) {
    return {error.TransferCode(), std::string(error.Message().begin(), error.Message().end())};
  } catch (const std::exception& error) {
    return {-1, error.what()};
  }
  return {0, std::string()};
}

// A test suite whose tests share one test server (on TLS unless kTLS is
// false), started once the crypto set-up has run.
template <bool kTLS = true>
class TestServerSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetUpCryptoForTests();
    server_ = new TestServer(kTLS);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  static inline TestServer* server_ = nullptr;
};
