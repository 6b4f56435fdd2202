#include "http/connected_host.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string Connected(const std::string& host) {
  const CopiedUString<UTF8> result = ConnectedHost(UTextRange<UTF8>(std::string_view(host)));
  return std::string(result.begin(), result.end());
}

}  // namespace

// The address libcurl connects to for each way of writing an IPv4 address
// (curl 7.88 from the command line reaches the same); everything else as
// given.
TEST(ConnectedHost, IPv4AddressesInTheFormLibcurlConnectsTo) {
  const struct {
    const char* host;
    const char* connected;
  } cases[] = {
      {"127.0.0.010", "127.0.0.8"},  // octal
      {"0177.0.0.1", "127.0.0.1"},
      {"0x7f.0.0.1", "127.0.0.1"},  // hexadecimal
      {"0X7F.0.0.0x8", "127.0.0.8"},
      {"127.1", "127.0.0.1"},  // fewer parts
      {"127.0.1", "127.0.0.1"},
      {"2130706433", "127.0.0.1"},
      {"0x7f000008", "127.0.0.8"},
      {"127.000.000.001", "127.0.0.1"},  // leading zeros
      {"%31%32%37.0.0.1", "127.0.0.1"},   // percent-encoded digits
      {"\xef\xbc\x91\xef\xbc\x92\xef\xbc\x97.0.0.010", "127.0.0.8"},  // fullwidth digits
      // Unchanged: addresses as libcurl writes them, names, IPv6 literals
      // (with their zones), and what libcurl does not read as an address.
      {"127.0.0.8", "127.0.0.8"},
      {"10.1.2.3", "10.1.2.3"},
      {"localhost", "localhost"},
      {"LocalHost.", "LocalHost."},
      {"abc", "abc"},
      {"deadbeef", "deadbeef"},
      {"[::1]", "[::1]"},
      {"[0:0::1]", "[0:0::1]"},
      {"[fe80::1%25lo]", "[fe80::1%25lo]"},
      {"127.0.0.1.", "127.0.0.1."},
      {"08.1.1.1", "08.1.1.1"},
      {"127.0.0.256", "127.0.0.256"},
      {"1.2.3.4.5", "1.2.3.4.5"},
      {"4294967296", "4294967296"},
      {"127.0.0.1/x", "127.0.0.1/x"},
      {"a@127.0.0.1", "a@127.0.0.1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Connected(c.host), c.connected) << c.host;
}
