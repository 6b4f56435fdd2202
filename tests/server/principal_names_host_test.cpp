#include "server/principal_names_host.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

// The principal a server names, against the host of the URL the user asked
// for, the address the exchange reached and the addresses the principal's
// host resolves to, all fixed here.
TEST(PrincipalNamesHost, AcceptsTheServersNameOrAHostOfTheAddressReached) {
  const struct {
    const char* principal;
    std::string host;
    const char* connected;
    std::vector<std::string> instanceAddresses;
    bool named;
  } cases[] = {
      // The server's own name needs no address.
      {"HTTP/localhost", "localhost", "", {}, true},
      {"HTTP/LocalHost", "LOCALHOST", "", {}, true},              // ASCII letters in any case
      {"HTTP/server.invalid", "SERVER.invalid", "", {}, true},
      {"cifs/server.test:445/share", "server.test", "", {}, true},  // another service of the same host
      {"HTTP/server.invalid", "server.invalid.", "", {}, false},  // not equal names
      // A name of the address reached.
      {"HTTP/localhost", "127.0.0.1", "127.0.0.1", {"127.0.0.1", "::1"}, true},
      {"HTTP/localhost", "[::1]", "::1", {"127.0.0.1", "::1"}, true},
      {"HTTP/server.test", "alias.test", "192.0.2.7", {"192.0.2.7"}, true},
      {"HTTP/server.test", "[2001:db8::7]", "2001:db8::7", {"2001:DB8::7"}, true},
      {"HTTP/127.0.0.1", "localhost", "127.0.0.1", {"127.0.0.1"}, true},
      // A host of another address: the URL's host resolving to it as well
      // does not make it the server.
      {"cifs/fileserver", "evil.test", "192.0.2.1", {"192.0.2.2"}, false},
      {"HTTP/127.0.0.2", "127.0.0.1", "127.0.0.1", {"127.0.0.2"}, false},
      {"HTTP/server.test", "alias.test", "192.0.2.1", {"192.0.2.10", "192.0.2.100"}, false},
      {"HTTP/server.test", "alias.test", "192.0.2.1", {}, false},  // does not resolve
      // No address known (the answer came after a redirect): names only.
      {"HTTP/localhost", "127.0.0.1", "", {"127.0.0.1"}, false},
      // Names that are no host.
      {"HTTP/localhost@EVIL.TEST", "localhost", "", {}, false},  // another realm's principal
      // Texts Kerberos reads otherwise than by class and host: "@" starts a
      // realm, "\" escapes.
      {"HTTP/evil.test/x@EVIL.TEST", "evil.test", "", {}, false},
      {"HTTP@EVIL.TEST/evil.test", "evil.test", "", {}, false},
      {"cifs/fileserver@OXL.TEST", "evil.test", "192.0.2.2", {"192.0.2.2"}, false},
      {"cifs/file\\server", "evil.test", "192.0.2.2", {"192.0.2.2"}, false},
      {"HTTP/evil\\.test", "evil\\.test", "", {}, false},
      {"HT\\TP/evil.test", "evil.test", "", {}, false},
      {"HTTP/localhost", std::string("localhost\0.evil", 15), "", {}, false},  // a NUL is not cut off
      {"HTTP/localhost", "", "127.0.0.1", {"127.0.0.1"}, false},
      // The realm's ticket-granting service, whatever host it names; other
      // classes of the same host stay services of it.
      {"krbtgt/OXL.TEST", "oxl.test", "", {}, false},
      {"KRBTGT/oxl.test", "oxl.test", "", {}, false},
      {"KrbTgt/oxl.test/x", "oxl.test", "", {}, false},
      {"krbtgt/localhost", "127.0.0.1", "127.0.0.1", {"127.0.0.1"}, false},
      {"HTTP/oxl.test", "OXL.TEST", "", {}, true},
      {"krbtgtx/oxl.test", "oxl.test", "", {}, true},
      {"krbtg/oxl.test", "oxl.test", "", {}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrincipalNamesHost(ServicePrincipalName(Text(c.principal)), Text(c.host),
                                 Text(c.connected), c.instanceAddresses),
              c.named)
        << c.principal << " for " << c.host << " reached at " << c.connected;
  }
}

// The same decision with the principal's host resolved by the system's
// resolver: localhost and address literals are the only names every
// machine knows.
TEST(PrincipalNamesHost, ResolvesThePrincipalsHost) {
  const struct {
    const char* principal;
    const char* host;
    const char* connected;
    bool named;
  } cases[] = {
      {"HTTP/localhost", "127.0.0.1", "127.0.0.1", true},
      {"HTTP/localhost", "server.invalid", "127.0.0.1", true},
      {"HTTP/127.0.0.1", "localhost", "127.0.0.1", true},
      {"HTTP/localhost", "localhost", "", true},
      {"HTTP/localhost", "127.0.0.1", "", false},
      {"HTTP/127.0.0.2", "127.0.0.1", "127.0.0.1", false},
      {"HTTP/127.0.0.1", "[::1]", "::1", false},
      {"cifs/fileserver.invalid", "127.0.0.1", "127.0.0.1", false},
      {"krbtgt/localhost", "127.0.0.1", "127.0.0.1", false},
      {"krbtgt/localhost", "localhost", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PrincipalNamesHost(ServicePrincipalName(Text(c.principal)), Text(c.host), Text(c.connected)),
              c.named)
        << c.principal << " for " << c.host << " reached at " << c.connected;
  }
}

}  // namespace
