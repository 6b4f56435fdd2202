// URLBuilder: the parts of a URL, owned, and the URL text composed from them.
//
// Each part is absent or present; a present part may be empty, and the two
// differ (a present empty fragment still writes '#'). Setting a part
// replaces it with a copy.
#pragma once

#include <cstdint>
#include <optional>

#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

class URLBuilder {
 public:
  using Part = std::optional<CopiedUString<UTF8>>;

  // All parts absent.
  URLBuilder() = default;
  // Takes the parts of the parsed URL: the scheme; for an opaque URL the
  // scheme-specific part as the opaque part, else the user information, the
  // host, the port, the path and the query that are present; the fragment.
  // Throws InvalidPortNumber for a port that is not a 32-bit numeral.
  explicit URLBuilder(const CopiedUString<UTF8>& url);

  void SetScheme(const UTextRange<UTF8>& text) { scheme_ = CopiedUString<UTF8>(text); }
  void SetOpaquePart(const UTextRange<UTF8>& text) { opaque_ = CopiedUString<UTF8>(text); }
  void SetUserInfo(const UTextRange<UTF8>& text) { userInfo_ = CopiedUString<UTF8>(text); }
  // A text that holds a ':' and does not start with '[' (an IPv6 address) is
  // stored in brackets; any other text unchanged.
  void SetHost(const UTextRange<UTF8>& text);
  void SetPort(std::uint32_t port) { port_ = port; }
  void SetPath(const UTextRange<UTF8>& text) { path_ = CopiedUString<UTF8>(text); }
  // A NUL-terminated narrow text; throws URLPathNonAscii for a byte of 0x80
  // or above, leaving the path as it was.
  void SetPath(const char* text);
  void SetQuery(const UTextRange<UTF8>& text) { query_ = CopiedUString<UTF8>(text); }
  void SetFragment(const UTextRange<UTF8>& text) { fragment_ = CopiedUString<UTF8>(text); }
  // Clears user information, host and port, then takes them from a text of
  // the form [userinfo '@'] host [':' port], split as URLInfo splits an
  // authority: a '/', '?' or '#' ends the authority (the rest is not used),
  // the last '@' ends the user information, the first ':' behind the host
  // starts the port. An IPv6 address without brackets is all host ("::1"
  // gives "[::1]"). Throws URLEncodedDataNonAscii for user information with
  // a byte of 0x80 or above (the three parts are then absent). A port that
  // is not a 32-bit numeral is left absent, without error.
  void SetAuthority(const UTextRange<UTF8>& text);

  const Part& Scheme() const noexcept { return scheme_; }
  const Part& OpaquePart() const noexcept { return opaque_; }
  const Part& UserInfo() const noexcept { return userInfo_; }
  const Part& Host() const noexcept { return host_; }
  const std::optional<std::uint32_t>& Port() const noexcept { return port_; }
  const Part& Path() const noexcept { return path_; }
  const Part& Query() const noexcept { return query_; }
  const Part& Fragment() const noexcept { return fragment_; }

  // The URL text (RFC 3986, 5.3). Behind a host the path is written with one
  // leading '/' and its dot segments removed; a relative path whose first
  // segment holds ':' has that segment's colons escaped (RFC 3986, 4.2); an
  // empty query writes nothing.
  AutoUString<UTF8> Text() const;

 private:
  void AppendPath(CopiedUString<UTF8>& text) const;

  Part scheme_;
  Part opaque_;
  Part userInfo_;
  Part host_;
  std::optional<std::uint32_t> port_;
  Part path_;
  Part query_;
  Part fragment_;
};
