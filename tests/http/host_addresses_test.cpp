#include "http/host_addresses.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Address literals come back in the one form libcurl names a connection's
// address in, so that the two compare as text.
TEST(HostAddresses, GivesEachAddressOnceInLibcurlsForm) {
  const struct {
    std::string host;
    std::vector<std::string> addresses;
  } cases[] = {
      {"127.0.0.1", {"127.0.0.1"}},
      {"::1", {"::1"}},
      {"0:0:0:0:0:0:0:1", {"::1"}},
      {"2001:DB8:0:0:0:0:0:A", {"2001:db8::a"}},
      {"::ffff:192.0.2.1", {"::ffff:192.0.2.1"}},
      {"", {}},
      {std::string("127.0.0.1\0.evil", 15), {}},  // a NUL is not cut off
  };
  for (const auto& c : cases) EXPECT_EQ(HostAddresses(c.host), c.addresses) << c.host;

  // localhost: the loopback address, once although it resolves for several
  // socket types.
  const std::vector<std::string> local = HostAddresses("localhost");
  EXPECT_EQ(std::count(local.begin(), local.end(), "127.0.0.1"), 1) << local.size();
}
