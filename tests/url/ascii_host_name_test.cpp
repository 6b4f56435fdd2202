#include "url/ascii_host_name.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/url/text_of.h"

namespace {

UTextRange<UTF8> Range(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

TEST(ASCIIHostName, NamesWithNonASCIICharactersTakeTheirASCIIForm) {
  const std::pair<std::string, std::string> cases[] = {
      // Fullwidth letters and dot map to ASCII (UTS #46), upper case to lower.
      {"\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88\xEF\xBD\x8F"
       "\xEF\xBD\x93\xEF\xBD\x94",
       "localhost"},
      {"\xEF\xBC\xA1\xEF\xBC\x8E\xEF\xBD\x82", "a.b"},
      {"s\xC3\xBCr\xC3\xBC" "c\xC3\xBC.invalid", "xn--src-hoabb.invalid"},
      {"B\xC3\xBC" "cher.Example", "xn--bcher-kva.example"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},  // non-transitional: the sharp s stays
      {"a_b.\xC3\xA9", "a_b.xn--9ca"},
      {"\xC3\xA9.", "xn--9ca."},
      // ASCII hosts come back exactly as given.
      {"LocalHost", "LocalHost"},
      {"127.0.0.1", "127.0.0.1"},
      {"[::1]", "[::1]"},
      {"under_score.example", "under_score.example"},
      {"", ""},
  };
  for (const auto& [host, ascii] : cases) {
    EXPECT_EQ(Str(ASCIIHostName(Range(host))), ascii) << host;
  }
}

TEST(ASCIIHostName, NamesWithoutAnASCIIFormAreRefused) {
  const std::string cases[] = {
      "a\xE2\x98\x83" "b",        // a snowman: not allowed by IDNA 2008
      "a\xFF" "b\xC3\xA9",        // not UTF-8
      "-\xC3\xA9",                // a leading hyphen
      // Fullwidth '/', '@', ':' and '?' map to URL delimiters.
      "\xEF\xBD\x81\xEF\xBC\x8F\xEF\xBD\x82",
      "\xEF\xBD\x81\xEF\xBC\xA0\xEF\xBD\x82",
      "\xEF\xBD\x81\xEF\xBC\x9A\xEF\xBD\x82",
      "\xEF\xBD\x81\xEF\xBC\x9F\xEF\xBD\x82",
      std::string("\xC3\xA9\0x", 4),  // libidn2 would stop at the NUL
  };
  for (const std::string& host : cases) {
    EXPECT_THROW(ASCIIHostName(Range(host)), HostNameNotConvertible) << host;
  }
}

TEST(URLWithASCIIHost, OnlyTheHostChanges) {
  const std::string fullwidth =
      "\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88\xEF\xBD\x8F"
      "\xEF\xBD\x93\xEF\xBD\x94";
  const std::pair<std::string, std::string> cases[] = {
      {"https://" + fullwidth + ":52311/api/caf\xC3\xA9?q=\xC3\xA9#\xC3\xA9",
       "https://localhost:52311/api/caf\xC3\xA9?q=\xC3\xA9#\xC3\xA9"},
      {"https://" + fullwidth, "https://localhost"},
      {"https://" + fullwidth + "/", "https://localhost/"},
      // An ASCII host leaves every other byte as it is.
      {"https://host:1/caf\xC3\xA9", "https://host:1/caf\xC3\xA9"},
      {"/relative/caf\xC3\xA9", "/relative/caf\xC3\xA9"},
  };
  for (const auto& [url, converted] : cases) {
    EXPECT_EQ(Str(URLWithASCIIHost(Range(url))), converted) << url;
  }
  EXPECT_THROW(URLWithASCIIHost(Range("https://\xEF\xBD\x81\xEF\xBC\xA0\xEF\xBD\x82/")),
               HostNameNotConvertible);
}

}  // namespace
