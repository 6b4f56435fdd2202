#include "url/url_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/url/text_of.h"
#include "url/url_errors.h"

namespace {

// Every part of a URL as text: the part, or "!" and the exception's message.
struct Parts {
  std::string scheme, userInfo, host, port, path, query, fragment;
};

template <class Get>
std::string PartOrError(Get get) {
  try {
    return get();
  } catch (const InvalidURLInfoUse& e) {
    return "!" + Str(e.Message());
  }
}

Parts PartsOf(const std::string& text) {
  URLInfo info{UTextRange<UTF8>(std::string_view(text))};
  return Parts{
      PartOrError([&] { return Str(info.Scheme()); }),
      PartOrError([&] { return Str(info.UserInfo()); }),
      PartOrError([&] { return Str(info.Host()); }),
      PartOrError([&] { return std::to_string(info.Port()); }),
      PartOrError([&] { return Str(info.Path()); }),
      PartOrError([&] { return Str(info.Query()); }),
      PartOrError([&] { return Str(info.Fragment()); }),
  };
}

const std::string kNoScheme = "!URLInfo: Attempt to use missing Scheme.";
const std::string kNoUser = "!URLInfo: Attempt to use missing UserInfo.";
const std::string kNoHost = "!URLInfo: Attempt to use missing Host.";
const std::string kNoPort = "!URLInfo: Attempt to use missing Port.";
const std::string kBadPort = "!URLInfo: Invalid port number.";
const std::string kNoPath = "!URLInfo: Attempt to use missing Path.";
const std::string kNoQuery = "!URLInfo: Attempt to use missing Query.";
const std::string kNoFragment = "!URLInfo: Attempt to use missing Fragment.";

TEST(URLInfo, SplitsTheParts) {
  struct Row {
    std::string url;
    Parts parts;
  } rows[] = {
      {"https://user@host:8080/a/b?x=1#f", {"https", "user", "host", "8080", "/a/b", "x=1", "f"}},
      {"https://[::1]:443/x", {"https", kNoUser, "[::1]", "443", "/x", kNoQuery, kNoFragment}},
      // The '@' drops the port mark that the ':' of the user information set.
      {"https://u:p@host/", {"https", "u:p", "host", kNoPort, "/", kNoQuery, kNoFragment}},
      {"https://host:/x", {"https", kNoUser, "host", kNoPort, "/x", kNoQuery, kNoFragment}},
      // No range check against 65535; 2^32 does not fit.
      {"https://host:65536/", {"https", kNoUser, "host", "65536", "/", kNoQuery, kNoFragment}},
      {"https://host:4294967296/",
       {"https", kNoUser, "host", kBadPort, "/", kNoQuery, kNoFragment}},
      {"https://host:abc/", {"https", kNoUser, "host", kBadPort, "/", kNoQuery, kNoFragment}},
      // An authority without a path has none; the query ends the authority.
      {"https://h?q#", {"https", kNoUser, "h", kNoPort, kNoPath, "q", ""}},
      // A '?' and a ':' in the query, a '/' in the fragment are no marks.
      {"http://h/p?a/b:c?d#e/f?g", {"http", kNoUser, "h", kNoPort, "/p", "a/b:c?d", "e/f?g"}},
      // Opaque: the '?' belongs to the opaque part, which is the path.
      {"mailto:a@b?s=1", {"mailto", kNoUser, kNoHost, kNoPort, "a@b?s=1", kNoQuery, kNoFragment}},
      // Nothing tests the scheme's characters.
      {"host:80/x", {"host", kNoUser, kNoHost, kNoPort, "80/x", kNoQuery, kNoFragment}},
      {"a/b:c", {"a/b", kNoUser, kNoHost, kNoPort, "c", kNoQuery, kNoFragment}},
      {"a/b?c", {kNoScheme, kNoUser, kNoHost, kNoPort, "a/b", "c", kNoFragment}},
      {"/abs/path", {kNoScheme, kNoUser, kNoHost, kNoPort, "/abs/path", kNoQuery, kNoFragment}},
      {"//h:1/p", {kNoScheme, kNoUser, "h", "1", "/p", kNoQuery, kNoFragment}},
      {"", {kNoScheme, kNoUser, kNoHost, kNoPort, kNoPath, kNoQuery, kNoFragment}},
      {"#only", {kNoScheme, kNoUser, kNoHost, kNoPort, kNoPath, kNoQuery, "only"}},
      {"x:", {"x", kNoUser, kNoHost, kNoPort, kNoPath, kNoQuery, kNoFragment}},
      // The last '@' ends the user information; colons inside the brackets
      // are no port marks, even before the ']'.
      {"s://a@b@[fe80::1]:9", {"s", "a@b", "[fe80::1]", "9", kNoPath, kNoQuery, kNoFragment}},
      // The first ':' behind the host starts the port: no ':' stays in the
      // host, and a port text that is no numeral is an invalid port.
      {"http://server::", {"http", kNoUser, "server", kBadPort, kNoPath, kNoQuery, kNoFragment}},
      {"http://h:1:2/", {"http", kNoUser, "h", kBadPort, "/", kNoQuery, kNoFragment}},
      {"//[]:::", {kNoScheme, kNoUser, "[]", kBadPort, kNoPath, kNoQuery, kNoFragment}},
      // Brackets count only where they open the host; an unclosed one keeps
      // the colons behind it in the host.
      {"//[u:p@h:1", {kNoScheme, "[u:p", "h", "1", kNoPath, kNoQuery, kNoFragment}},
      {"//h[:1]", {kNoScheme, kNoUser, "h[", kBadPort, kNoPath, kNoQuery, kNoFragment}},
      {"//[::1/p", {kNoScheme, kNoUser, "[::1", kNoPort, "/p", kNoQuery, kNoFragment}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    Parts got = PartsOf(row.url);
    EXPECT_EQ(got.scheme, row.parts.scheme);
    EXPECT_EQ(got.userInfo, row.parts.userInfo);
    EXPECT_EQ(got.host, row.parts.host);
    EXPECT_EQ(got.port, row.parts.port);
    EXPECT_EQ(got.path, row.parts.path);
    EXPECT_EQ(got.query, row.parts.query);
    EXPECT_EQ(got.fragment, row.parts.fragment);
  }
}

TEST(URLInfo, TellsWhichPartsArePresent) {
  struct Row {
    const char* url;
    bool opaque, hasPath, hasPort;
  } rows[] = {
      {"mailto:a@b?s=1", true, true, false},
      {"https://host:/x", false, true, false},
      {"https://host:1", false, false, true},
      {"https://host", false, false, false},
      {"x:", true, false, false},
      {"x:/", false, true, false},
      {"rel", false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    URLInfo info{UTextRange<UTF8>(row.url)};
    EXPECT_EQ(info.IsOpaque(), row.opaque);
    EXPECT_EQ(info.HasPath(), row.hasPath);
    EXPECT_EQ(info.HasPort(), row.hasPort);
  }
}

TEST(URLInfo, SchemeSpecificPartStopsAtTheFragment) {
  URLInfo info{UTextRange<UTF8>("urn:x:y?z#frag")};
  EXPECT_EQ(Str(info.SchemeSpecificPart()), "x:y?z");
  EXPECT_THROW(URLInfo(UTextRange<UTF8>("no/scheme")).SchemeSpecificPart(), NoSchemeError);
}

TEST(URLInfo, RangesPointIntoTheParsedText) {
  CopiedUString<UTF8> text("https://h/p");
  URLInfo info(text);
  EXPECT_EQ(info.Host().begin(), text.begin() + 8);
  EXPECT_EQ(info.Path().end(), text.end());
}

TEST(URLInfo, ErrorsAreInvalidURLInfoUseWithTheirClassNames) {
  try {
    URLInfo(UTextRange<UTF8>("rel")).Query();
    FAIL();
  } catch (const InvalidURLInfoUse& e) {
    EXPECT_STREQ(e.what(), "URLInfo: Attempt to use missing Query.");
    EXPECT_STREQ(e.TypeName(), "class NoQueryError");
  }
}

}  // namespace
