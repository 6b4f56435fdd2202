#include "server/normalize_server_url.h"

#include <algorithm>

#include "base/strings/ascii.h"
#include "url/url_builder.h"
#include "url/url_info.h"

namespace {

constexpr std::uint32_t kDefaultPort = 52311;

bool HasPrefixIgnoringCase(const UTextRange<UTF8>& text, const UTextRange<UTF8>& prefix) {
  return text.Length() >= prefix.Length() &&
         Ascii::EqualIgnoringCase(UTextRange<UTF8>(text.begin(), text.begin() + prefix.Length()),
                                  prefix);
}

bool IsURL(const UTextRange<UTF8>& server) {
  return HasPrefixIgnoringCase(server, UTextRange<UTF8>("http://")) ||
         HasPrefixIgnoringCase(server, UTextRange<UTF8>("https://"));
}

}  // namespace

UserInfoInServerURL::UserInfoInServerURL()
    : ExceptionPL("The server URL must not contain user information") {}

bool HasUserInformation(const UTextRange<UTF8>& server) {
  if (IsURL(server)) return URLInfo(server).HasUserInfo();
  const auto authorityEnd = std::find_if(
      server.begin(), server.end(), [](char c) { return c == '/' || c == '?' || c == '#'; });
  return std::find(server.begin(), authorityEnd, '@') != authorityEnd;
}

CopiedUString<UTF8> NormalizeServerURL(const UTextRange<UTF8>& server) {
  if (HasUserInformation(server)) throw UserInfoInServerURL();
  URLBuilder builder;
  if (IsURL(server)) {
    // Throws InvalidPortNumber for a port that is not a numeral.
    builder = URLBuilder(CopiedUString<UTF8>(server));
  } else {
    // The authority parser drops a port it cannot read; parsed behind "//",
    // the same text shows whether a port was given and is no numeral (an
    // IPv6 address without brackets, all host to the builder, has none).
    builder.SetAuthority(server);
    CopiedUString<UTF8> asURL(UTextRange<UTF8>("//"));
    asURL += server;
    const URLInfo parsed(asURL);
    if (!builder.Port() && parsed.HasPort() && builder.Host() &&
        builder.Host()->Text() == parsed.Host()) {
      parsed.Port();
    }
  }
  builder.SetScheme(UTextRange<UTF8>("https"));
  if (!builder.Port()) builder.SetPort(kDefaultPort);
  return CopiedUString<UTF8>(builder.Text());
}
