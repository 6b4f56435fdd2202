// No sender can be made before the program has set OpenSSL up: libcurl's own
// OpenSSL start is gated on the crypto set-up. This needs a process in which
// the set-up has not run, so the check runs in a fresh one.
#include <cstdlib>

#include <gtest/gtest.h>

#include "crypto/setup/crypto_setup.h"
#include "http/curl_error.h"
#include "http/http_request_sender.h"

namespace {

// 0 when a sender is refused before the set-up and made after it.
[[noreturn]] void MakeSendersAroundTheSetUp() {
  int result = 1;
  if (!IsCryptoSetUp()) {
    HTTPRequestSettings settings;
    try {
      HTTPRequestSender sender(settings);
    } catch (const curl::easy_init_Failed&) {
      SetUpCrypto(0, nullptr, false);
      HTTPRequestSender sender(settings);
      result = 0;
    }
  }
  std::exit(result);
}

}  // namespace

TEST(SenderBeforeCryptoSetUp, IsRefusedWithEasyInitFailed) {
  // "threadsafe" runs the statement in a newly started process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MakeSendersAroundTheSetUp(), testing::ExitedWithCode(0), "");
}
