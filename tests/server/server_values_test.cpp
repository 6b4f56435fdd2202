#include <string>

#include <gtest/gtest.h>

#include "base/json/json_reading.h"
#include "base/errors/windows_error.h"
#include "server/authorization_value.h"
#include "server/service_principal_name.h"
#include "server/session_token.h"
#include "tests/http/test_server.h"

namespace {

std::string StringOf(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

}  // namespace

TEST(SessionToken, HoldsAtMost128Bytes) {
  const std::string longest(128, 't');
  EXPECT_EQ(StringOf(SessionToken(Text(longest)).Text()), longest);
  EXPECT_THROW(SessionToken(Text(longest + "t")), InvalidSessionToken);
  try {
    SessionToken(Text(std::string(129, 'x')));
  } catch (const InvalidSessionToken& error) {
    EXPECT_EQ(StringOf(error.Message()), "Invalid session token");
  }
  // Bytes count, not characters: 64 two-byte characters fit, 65 do not.
  std::string wide;
  for (int i = 0; i < 64; ++i) wide += "\xc3\xa9";
  EXPECT_NO_THROW(SessionToken{Text(wide)});
  EXPECT_THROW(SessionToken(Text(wide + "\xc3\xa9")), InvalidSessionToken);
}

TEST(SessionToken, ReadsNullAndStringsFromJSON) {
  SessionTokenPtr token = std::make_unique<SessionToken>(Text("old"));
  ReadSessionTokenValue(ParseJSON(Text("null")), token);
  EXPECT_EQ(token, nullptr);
  ReadSessionTokenValue(ParseJSON(Text("\"abc=\"")), token);
  ASSERT_NE(token, nullptr);
  EXPECT_EQ(StringOf(token->Text()), "abc=");
  EXPECT_THROW(ReadSessionTokenValue(ParseJSON(Text("\"" + std::string(129, 'a') + "\"")), token),
               InvalidSessionToken);
  EXPECT_EQ(StringOf(token->Text()), "abc=");  // kept
}

TEST(SessionToken, RandomTokenIs88Base64Characters) {
  SetUpCryptoForTests();
  const SessionToken first;
  const SessionToken second;
  EXPECT_EQ(first.Text().Length(), 88u);
  EXPECT_TRUE(StringOf(first.Text()).ends_with("=="));
  EXPECT_NE(StringOf(first.Text()), StringOf(second.Text()));
}

TEST(SessionToken, CopiesAreIndependent) {
  SessionTokenPtr original = std::make_unique<SessionToken>(Text("token"));
  SessionTokenPtr copy = CopySessionToken(original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), original.get());
  EXPECT_EQ(copy->CreationTime(), original->CreationTime());
  DeleteSessionToken(original);
  EXPECT_EQ(StringOf(copy->Text()), "token");
  EXPECT_EQ(CopySessionToken(original), nullptr);
}

TEST(AuthorizationValue, ComposesSchemeBlankAndToken) {
  EXPECT_EQ(StringOf(AuthorizationValue(Text("Bearer"), Text("abc"), false).HeaderValue()),
            "Bearer abc");
  // Without a token the value still ends in the blank.
  const AuthorizationValue complete(Text("Kerberos"), Text(""), true);
  EXPECT_EQ(StringOf(complete.HeaderValue()), "Kerberos ");
  EXPECT_TRUE(complete.Flag());
  const AuthorizationValue empty;
  EXPECT_TRUE(empty.HeaderValue().IsEmpty());
  EXPECT_FALSE(empty.Flag());
}

TEST(ServicePrincipalName, SplitsAndRebuildsItsText) {
  struct Case {
    const char* text;
    const char* serviceClass;
    const char* host;
    int port;              // 0: none
    const char* service;   // null: none
  };
  const Case cases[] = {
      {"HTTP/server.example.com", "HTTP", "server.example.com", 0, nullptr},
      {"HTTP/server.example.com:52311/quillon", "HTTP", "server.example.com", 52311, "quillon"},
      {"HTTP/host/svc", "HTTP", "host", 0, "svc"},
      {"HTTP/host:65535", "HTTP", "host", 65535, nullptr},
  };
  for (const Case& c : cases) {
    const ServicePrincipalName name(Text(c.text));
    ASSERT_NE(name.ServiceClass(), nullptr) << c.text;
    EXPECT_EQ(StringOf(*name.ServiceClass()), c.serviceClass) << c.text;
    EXPECT_EQ(StringOf(*name.InstanceName()), c.host) << c.text;
    EXPECT_EQ(name.InstancePort() == nullptr ? 0 : *name.InstancePort(), c.port) << c.text;
    EXPECT_EQ(name.ServiceName() == nullptr, c.service == nullptr) << c.text;
    if (c.service != nullptr && name.ServiceName() != nullptr) {
      EXPECT_EQ(StringOf(*name.ServiceName()), c.service);
    }
    EXPECT_EQ(StringOf(name.Text()), c.text);
    EXPECT_EQ(StringOf(ServicePrincipalName(name).Text()), c.text);  // copies
  }
}

TEST(ServicePrincipalName, RefusesTextsItCannotSplit) {
  const char* bad[] = {
      "garbage",          // no '/'
      "/host",            // no class
      "HTTP/",            // no host
      "HTTP/:52311",      // no host before the port
      "HTTP/host:65536",  // not a 16-bit port
      "HTTP/host:",       // an empty port
      "HTTP/host:5x",     // not a number
  };
  for (const char* text : bad) {
    try {
      ServicePrincipalName name{Text(text)};
      ADD_FAILURE() << text << " was split";
    } catch (const Windows::Error& error) {
      EXPECT_EQ(error.Code(), 87u) << text;
    }
  }
}
