/*
 * Checks the two readers of an HTTP status line, which treat bad input differently: the code
 * reader throws, while the reason reader returns an empty text.
 */
#include "url/http_status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numerals/numeral_parsing.h"
#include "tests/url/text_of.h"

namespace {

TEST(HTTPStatusCode, ReadsTheCodeBehindTheVersion) {
  EXPECT_EQ(HTTPStatusCode("HTTP/1.1 200 OK"), 200u);
  EXPECT_EQ(HTTPStatusCode("http/1.0 404 Not Found"), 404u);
  EXPECT_EQ(HTTPStatusCode("HTTP/2 \t 301\r\n"), 301u);
  // The code is not held to three digits: 2^32 - 1 is still accepted, and one more is too large.
  EXPECT_EQ(HTTPStatusCode("HTTP/1.1 4294967295"), 4294967295u);
  EXPECT_THROW(HTTPStatusCode("ICY 200 OK"), NoHTTPStatusCode);
  EXPECT_THROW(HTTPStatusCode("HTTP"), NoHTTPStatusCode);
  // The version is recognised here, so the failure comes from the missing numeral.
  EXPECT_THROW(HTTPStatusCode("HTTP/1.1"), NotANumeral);
  EXPECT_THROW(HTTPStatusCode("HTTP/1.1 OK"), NotANumeral);
  EXPECT_THROW(HTTPStatusCode("HTTP/1.1 4294967296"), NumeralTooLarge);
}

TEST(HTTPReasonPhrase, ReadsTheTextUpToTheLineEnd) {
  struct Row {
    const char* line;
    std::string reason;
  } rows[] = {
      {"HTTP/1.1 200 OK\r\n", "OK"},
      {"HTTP/1.1 404 Not Found", "Not Found"},
      {"HTTP/1.1 204", ""},
      {"HTTP/1.1 204 \r\n", ""},
      {"HTTP/1.1 500 Bad\nrest", "Bad"},
      {"ICY 200 OK", ""},
      {"HTTP/1.1", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Str(HTTPReasonPhrase(row.line)), row.reason) << row.line;
  }
  UTextRange<UTF8> line("HTTP/1.1 204");
  // Compares positions, not contents: an absent reason is an empty range at the line's own end.
  EXPECT_EQ(HTTPReasonPhrase(line).begin(), line.end());
}

}  // namespace
