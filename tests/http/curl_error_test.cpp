/*
 * Checks how curl::Error turns libcurl's numeric codes into messages, and that pausing an idle
 * handle is accepted. The type of the constructor's argument picks the kind of failure: an int
 * with a detail is a transfer code, an unsigned value a multi code, and the accessor of the other
 * kind then gives 0. Expected messages are written out in full, so a change to a single word of
 * them fails here.
 */
#include "http/curl_error.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "http/curl_calls.h"
#include "tests/http/test_server.h"

namespace {

std::string MessageOf(const curl::Error& error) {
  return std::string(error.Message().begin(), error.Message().end());
}

}  // namespace

TEST(CurlError, WordsTransferFailures) {
  struct Case {
    int code;
    const char* detail;
    const char* message;
  };
  // The detail follows after a colon only when it is neither null nor empty. The number is printed
  // as unsigned 32-bit, so -1 reads 4294967295 in the message while TransferCode() still gives -1.
  const Case cases[] = {
      {7, "Failed to connect to 127.0.0.1 port 1",
       "HTTP Error 7: Couldn't connect to server: Failed to connect to 127.0.0.1 port 1"},
      {28, "", "HTTP Error 28: Timeout was reached"},  // the idle time-out
      {28, nullptr, "HTTP Error 28: Timeout was reached"},
      // A partial transfer is worded as the server's failure.
      {18, "", "HTTP Error 18: An unknown error occurred while transferring data from the server"},
      {101, "", "HTTP Error 101: Unknown error"},
      {20, "", "HTTP Error 20: Unknown error"},  // a gap in the table
      {0, "", "HTTP Error 0: No error"},
      {99, "", "HTTP Error 99: Unrecoverable error in select/poll"},
      {-1, "", "HTTP Error 4294967295: Unknown error"},
      {60, "self-signed certificate",
       "HTTP Error 60: SSL peer certificate or SSH remote key was not OK: self-signed certificate"},
      // The detail is ANSI text, converted to UTF-8.
      {6, "h\xc3\xb6st", "HTTP Error 6: Couldn't resolve host name: h\xc3\xb6st"},
  };
  for (const Case& c : cases) {
    const curl::Error error(c.code, c.detail);
    EXPECT_EQ(MessageOf(error), c.message) << c.code;
    EXPECT_EQ(std::string(error.what()), c.message) << c.code;
    EXPECT_EQ(error.TransferCode(), c.code);
    EXPECT_EQ(error.MultiCode(), 0);
  }
}

TEST(CurlError, WordsMultiFailures) {
  // The u suffix matters, since it makes the number a multi code: 1 is worded here as an invalid
  // multi handle.
  const curl::Error invalid(1u);
  EXPECT_EQ(MessageOf(invalid), "HTTP Error 1: Invalid multi handle");
  EXPECT_EQ(invalid.TransferCode(), 0);
  EXPECT_EQ(invalid.MultiCode(), 1);
  EXPECT_EQ(MessageOf(curl::Error(6u)), "HTTP Error 6: Unknown option");
  EXPECT_EQ(MessageOf(curl::Error(7u)), "HTTP Error 7: Unknown error");
  // libcurl has a multi code of -1, which arrives here as 4294967295 and has a text of its own,
  // unlike the unknown 7.
  EXPECT_EQ(MessageOf(curl::Error(static_cast<unsigned>(-1))),
            "HTTP Error 4294967295: Please call curl_multi_perform() soon");
}

TEST(CurlError, EveryWordedCodeHasItsOwnText) {
  // The codes the program does not word, all others have a text.
  const int unworded[] = {20, 24, 29, 32, 40, 44, 46, 50, 51, 57, 62, 75, 76};
  // Checks both directions: a listed code that gains a text fails, and so does an unlisted one
  // that falls back to "Unknown error". Of the codes 0 to 99, 13 are listed, so 87 must have a
  // text.
  for (int code = 0; code < 100; ++code) {
    const bool isUnworded = std::find(std::begin(unworded), std::end(unworded), code) != std::end(unworded);
    EXPECT_EQ(std::string(curl::TransferCodeText(code)) == "Unknown error", isUnworded) << code;
  }
  EXPECT_STREQ(curl::TransferCodeText(4),
               "A requested feature, protocol or option was not found built-in in this libcurl due "
               "to a build-time decision.");
}

// The copy must carry the whole message, detail included. For curl::Error the class name comes
// from TypeName(), as what() holds the message; the two Failed types give their class name in
// what() itself.
TEST(CurlError, IsCopyableAndNamed) {
  const curl::Error original(55, "Connection reset by peer");
  const curl::Error copy(original);  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(MessageOf(copy), MessageOf(original));
  EXPECT_STREQ(copy.TypeName(), "class curl::Error");
  EXPECT_STREQ(curl::easy_init_Failed().what(), "class curl::easy_init_Failed");
  EXPECT_STREQ(curl::multi_info_read_Failed().what(), "class curl::multi_info_read_Failed");
}

TEST(CurlCalls, PausingAHandleWithoutConnectionIsAccepted) {
  SetUpCryptoForTests();
  CURL* easy = curl::EasyInit();
  // The handle has never started a transfer. EXPECT_NO_THROW records an exception without leaving
  // the test, so the cleanup below is reached either way.
  EXPECT_NO_THROW(curl::EasyPause(easy, CURLPAUSE_CONT));
  curl::EasyCleanup(easy);
}
