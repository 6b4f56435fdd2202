#include "server/principal_names_host.h"

#include <string>

#include <gtest/gtest.h>

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

// The principal a server names against the host of the URL the user asked
// for. Names resolve with the system's resolver: localhost and 127.0.0.1 are
// the only ones every machine knows.
TEST(PrincipalNamesHost, AcceptsOnlyServicesOfTheServersHost) {
  const struct {
    const char* principal;
    std::string host;
    bool named;
  } cases[] = {
      {"HTTP/localhost", "localhost", true},
      {"HTTP/LocalHost", "LOCALHOST", true},              // ASCII letters in any case
      {"HTTP/server.invalid", "SERVER.invalid", true},    // equal names need no resolution
      {"HTTP/localhost", "127.0.0.1", true},              // a common address
      {"HTTP/127.0.0.1", "localhost", true},
      {"cifs/localhost:445/share", "localhost", true},    // another service of the same host
      {"HTTP/127.0.0.1", "[::1]", false},                 // brackets dropped, no common address
      {"cifs/fileserver.invalid", "127.0.0.1", false},    // does not resolve
      {"HTTP/127.0.0.2", "127.0.0.1", false},
      {"HTTP/localhost@EVIL.TEST", "localhost", false},   // another realm's principal
      {"HTTP/server.invalid", "server.invalid.", false},  // not equal, and neither resolves
      {"HTTP/localhost", std::string("localhost\0.evil", 15), false},  // a NUL is not cut off
      {"HTTP/localhost", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrincipalNamesHost(ServicePrincipalName(Text(c.principal)), Text(c.host)), c.named)
        << c.principal << " for " << c.host;
  }
}

}  // namespace
