#include "url/url_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/url/text_of.h"
#include "url/url_errors.h"

namespace {

std::string Str(const URLBuilder::Part& part) { return part ? Str(*part) : "(absent)"; }

std::string TextOf(const URLBuilder& builder) { return Str(builder.Text()); }

TEST(URLBuilder, ComposesWhatItParsed) {
  const char* urls[] = {
      "https://user@host:8080/a/b?x=1#f",
      "mailto:a@b?s=1",       // opaque: the '?' is part of the opaque part
      "mailto:a@b?s=1#frag",  // the fragment is written behind the opaque part
      "https://[::1]:443/x",
      "https://h/",
      "https://h",
      "https://h#",  // a present empty fragment writes '#'
      "/a/b?q",      // no scheme, no host: the path as it is
      "urn:isbn:0-1",
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    EXPECT_EQ(TextOf(URLBuilder(CopiedUString<UTF8>(url))), url);
  }
}

TEST(URLBuilder, TakesThePartsOfTheParsedURL) {
  URLBuilder builder(CopiedUString<UTF8>("https://u:p@[::1]:8443/a?q#f"));
  EXPECT_EQ(Str(builder.Scheme()), "https");
  EXPECT_EQ(Str(builder.UserInfo()), "u:p");
  EXPECT_EQ(Str(builder.Host()), "[::1]");
  EXPECT_EQ(builder.Port(), std::optional<std::uint32_t>(8443));
  EXPECT_EQ(Str(builder.Path()), "/a");
  EXPECT_EQ(Str(builder.Query()), "q");
  EXPECT_EQ(Str(builder.Fragment()), "f");
  EXPECT_EQ(Str(builder.OpaquePart()), "(absent)");

  URLBuilder opaque(CopiedUString<UTF8>("mailto:a@b?s=1"));
  EXPECT_EQ(Str(opaque.OpaquePart()), "a@b?s=1");
  EXPECT_EQ(Str(opaque.Query()), "(absent)");
  EXPECT_EQ(Str(opaque.Path()), "(absent)");
}

TEST(URLBuilder, ConstructorRejectsABadPort) {
  EXPECT_THROW(URLBuilder(CopiedUString<UTF8>("https://host:abc/")), InvalidPortNumber);
  EXPECT_THROW(URLBuilder(CopiedUString<UTF8>("https://host:4294967296/")), InvalidPortNumber);
  // An empty port is no port, and no error.
  EXPECT_EQ(TextOf(URLBuilder(CopiedUString<UTF8>("https://host:/x"))), "https://host/x");
}

TEST(URLBuilder, PathBehindAHostIsAbsoluteWithoutDotSegments) {
  struct Row {
    std::optional<std::string> path;
    std::string text;
  } rows[] = {
      {"a/./b/../c", "https://h/a/c"},
      {"", "https://h/"},
      {std::nullopt, "https://h"},
      {"/x/y", "https://h/x/y"},  // one leading '/' is not doubled
      {"//x", "https://h//x"},
      {"../../a", "https://h/a"},
      {"a/..", "https://h/"},
      {"a/../b", "https://h/b"},  // the first segment goes, the path stays absolute
      {"a/b/..", "https://h/a/"},
      {"a/b/.", "https://h/a/b/"},
      {".", "https://h/"},
      // ".." after an empty segment removes only that empty segment.
      {"a//../b", "https://h/a/b"},
      {"a/b//..", "https://h/a/b/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    URLBuilder builder;
    builder.SetScheme("https");
    builder.SetHost("h");
    if (row.path) builder.SetPath(UTextRange<UTF8>(std::string_view(*row.path)));
    EXPECT_EQ(TextOf(builder), row.text);
  }
}

TEST(URLBuilder, PathWithoutHost) {
  struct Row {
    const char* scheme;
    const char* path;
    std::string text;
  } rows[] = {
      // A relative reference: the colons of its first segment are escaped.
      {nullptr, "a:b/c", "a%3ab/c"},
      {nullptr, "a:b c", "a%3ab%20c"},  // the whole first segment is encoded
      {nullptr, "a/b:c", "a/b:c"},
      {nullptr, "/a:b", "/a:b"},
      // With a scheme the path is written unchanged, dot segments included.
      {"s", "a:b/./c", "s:a:b/./c"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    URLBuilder builder;
    if (row.scheme) builder.SetScheme(row.scheme);
    builder.SetPath(UTextRange<UTF8>(row.path));
    EXPECT_EQ(TextOf(builder), row.text);
  }
}

TEST(URLBuilder, UserInfoAndPortOnlyWithAHostAndEmptyQueryNotWritten) {
  URLBuilder builder;
  builder.SetScheme("https");
  builder.SetUserInfo("u");
  builder.SetPort(8080);
  builder.SetQuery("");
  EXPECT_EQ(TextOf(builder), "https:");
  builder.SetHost("h");
  EXPECT_EQ(TextOf(builder), "https://u@h:8080");
  builder.SetPort(0);
  builder.SetQuery("a=1");
  EXPECT_EQ(TextOf(builder), "https://u@h:0?a=1");
}

TEST(URLBuilder, SetHostBracketsAnIPv6Address) {
  struct Row {
    const char* host;
    std::string stored;
  } rows[] = {{"::1", "[::1]"}, {"[::1]", "[::1]"}, {"host", "host"}, {"", ""}};
  for (const Row& row : rows) {
    URLBuilder builder;
    builder.SetHost(row.host);
    EXPECT_EQ(Str(builder.Host()), row.stored) << row.host;
  }
}

TEST(URLBuilder, SetAuthoritySplitsUserHostAndPort) {
  struct Row {
    const char* authority;
    std::string user, host;
    std::optional<std::uint32_t> port;
  } rows[] = {
      {"user@[::1]:8443", "user", "[::1]", 8443},
      {"host:abc", "(absent)", "host", std::nullopt},  // no port, no error
      {"host:", "(absent)", "host", std::nullopt},
      {"host:4294967296", "(absent)", "host", std::nullopt},
      {"u:p@host:1", "u:p", "host", 1},
      {"a@b@c", "a@b", "c", std::nullopt},  // the last '@' ends the user information
      {"[::1]", "(absent)", "[::1]", std::nullopt},
      {"[::1]:", "(absent)", "[::1]", std::nullopt},
      {"[::1", "(absent)", "[::1", std::nullopt},  // no ']': all of it is the host
      {"::1", "(absent)", "[::1]", std::nullopt},  // an IPv6 address without brackets
      {"u@fe80::1:2", "u", "[fe80::1:2]", std::nullopt},
      {"::ffff:1.2.3.4", "(absent)", "[::ffff:1.2.3.4]", std::nullopt},
      {"server::", "(absent)", "server", std::nullopt},  // the first ':' ends the host
      {"server:1:2", "(absent)", "server", std::nullopt},
      // Colons and hex digits alone make no IPv6 address: the first ':'
      // behind an IPv4 address or a name ends the host.
      {"127.0.0.1::", "(absent)", "127.0.0.1", std::nullopt},
      {"127.0.0.1:47321:", "(absent)", "127.0.0.1", std::nullopt},
      {"127.0.0.1:47321", "(absent)", "127.0.0.1", 47321},
      {"deadbeef::", "(absent)", "deadbeef", std::nullopt},  // a group of eight digits
      {"1:2:3:4:5:6:7:8:9", "(absent)", "1", std::nullopt},  // nine groups
      {"::1::", "(absent)", "", std::nullopt},                 // two "::"
      {"1:2:3:4:5:6:7:8", "(absent)", "[1:2:3:4:5:6:7:8]", std::nullopt},
      {"abc::", "(absent)", "[abc::]", std::nullopt},
      {"::", "(absent)", "[::]", std::nullopt},
      // The authority ends where a path, query or fragment would start.
      {"evil.example/x@good.example", "(absent)", "evil.example", std::nullopt},
      {"h:1?u@other", "(absent)", "h", 1},
      {"u@h#@other", "u", "h", std::nullopt},
      {"", "(absent)", "", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.authority);
    URLBuilder builder;
    builder.SetAuthority(row.authority);
    EXPECT_EQ(Str(builder.UserInfo()), row.user);
    EXPECT_EQ(Str(builder.Host()), row.host);
    EXPECT_EQ(builder.Port(), row.port);
  }
}

// Every authority text the builder takes composes a URL that parses back
// to the builder's parts.
TEST(URLBuilder, SetAuthorityAgreesWithTheParser) {
  const char* authorities[] = {"a@b@c",      "u:p@h:1", "[::1]:8443", "::1",    "[::1",
                               "server::",   "h:abc",   "h[:1]",      "[u@h:2", ":80",
                               "evil.example/x@good.example", "u@h#@x", "h?u@x:1",
                               "127.0.0.1::", "127.0.0.1:47321:", "deadbeef::", "::1::"};
  for (const char* authority : authorities) {
    SCOPED_TRACE(authority);
    URLBuilder builder;
    builder.SetAuthority(authority);
    const URLBuilder parsed(CopiedUString<UTF8>(builder.Text()));
    EXPECT_EQ(Str(parsed.UserInfo()), Str(builder.UserInfo()));
    EXPECT_EQ(Str(parsed.Host()), Str(builder.Host()));
    EXPECT_EQ(parsed.Port(), builder.Port());
  }
}

// A parsed URL, composed and parsed again, has the same parts; composing
// the second parse gives the same text.
TEST(URLBuilder, ComposingAndParsingAgainKeepsTheParts) {
  const char* urls[] = {
      "https://user@host:8080/a/b?x=1#f",
      "http://a@b@c:1/p",       // the last '@' ends the user information
      "http://u:p@h",
      "http://[::1]:80/p?q#f",
      "http://[::1/p",          // an unclosed '[' keeps the colons in the host
      "http://[v1.x]:1",
      "http://[u@h:2/",         // a '[' of the user information opens no literal
      "http://h:/p",            // an empty port is none
      "http://:80/",
      "http://h?q",
      "http://h#f",
      "http://h//x",
      "http://h/a%2fb;p?q/r#s?t",
      "//h/p",
      "//h",
      "mailto:a@b?s=1",
      "a:b/c",
      "/p?q#f",
      "rel/p",
      "http://h/p?",            // an empty query is written as none
  };
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    const URLBuilder first{CopiedUString<UTF8>(url)};
    const CopiedUString<UTF8> text(first.Text());
    const URLBuilder second(text);
    EXPECT_EQ(Str(second.Scheme()), Str(first.Scheme()));
    EXPECT_EQ(Str(second.OpaquePart()), Str(first.OpaquePart()));
    EXPECT_EQ(Str(second.UserInfo()), Str(first.UserInfo()));
    EXPECT_EQ(Str(second.Host()), Str(first.Host()));
    EXPECT_EQ(second.Port(), first.Port());
    EXPECT_EQ(Str(second.Path()), Str(first.Path()));
    const auto query = [](const URLBuilder& b) { return b.Query() ? Str(b.Query()) : ""; };
    EXPECT_EQ(query(second), query(first));
    EXPECT_EQ(Str(second.Fragment()), Str(first.Fragment()));
    EXPECT_EQ(TextOf(second), Str(text.Text()));
  }
  // A colon behind the host that starts no numeral is a bad port, not a
  // part of the host.
  for (const char* bad : {"http://server::", "//[]:::", "http://h:1:2/"}) {
    EXPECT_THROW(URLBuilder(CopiedUString<UTF8>(bad)), InvalidPortNumber) << bad;
  }
}

TEST(URLBuilder, SetAuthorityClearsThePartsFirst) {
  URLBuilder builder;
  builder.SetAuthority("u@h:1");
  builder.SetAuthority("other");
  EXPECT_EQ(Str(builder.UserInfo()), "(absent)");
  EXPECT_EQ(Str(builder.Host()), "other");
  EXPECT_EQ(builder.Port(), std::nullopt);

  // Non-ASCII user information: the three parts stay absent.
  builder.SetAuthority("u@h:1");
  EXPECT_THROW(builder.SetAuthority("\xC3\xA9@h:2"), URLEncodedDataNonAscii);
  EXPECT_EQ(Str(builder.UserInfo()), "(absent)");
  EXPECT_EQ(Str(builder.Host()), "(absent)");
  EXPECT_EQ(builder.Port(), std::nullopt);
}

TEST(URLBuilder, NarrowSetPathRefusesNonAscii) {
  URLBuilder builder;
  builder.SetPath("/ok");
  EXPECT_THROW(builder.SetPath("/caf\xC3\xA9"), URLPathNonAscii);
  EXPECT_EQ(Str(builder.Path()), "/ok");
  // The range form takes any UTF-8.
  builder.SetPath(UTextRange<UTF8>("/caf\xC3\xA9"));
  EXPECT_EQ(Str(builder.Path()), "/caf\xC3\xA9");
}

}  // namespace
