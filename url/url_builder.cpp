#include "url/url_builder.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "base/numerals/numeral_parsing.h"
#include "base/numerals/numerals.h"
#include "base/codecs/url_byte_sets.h"
#include "url/dot_segments.h"
#include "url/url_coding.h"
#include "url/url_errors.h"
#include "url/url_info.h"
#include "win32/sockets.h"

namespace {

using Range = UTextRange<UTF8>;

bool HasNonAsciiByte(const Range& text) {
  for (char c : text) {
    if (static_cast<std::uint8_t>(c) >= 0x80) return true;
  }
  return false;
}

const char* Find(const char* begin, const char* end, char c) {
  while (begin != end && *begin != c) ++begin;
  return begin;
}

// The last `c` in [begin, end), or end.
const char* FindLast(const char* begin, const char* end, char c) {
  for (const char* p = end; p != begin; --p) {
    if (*(p - 1) == c) return p - 1;
  }
  return end;
}

// Where a URL parser ends an authority: at the first '/', '?' or '#'.
const char* AuthorityEnd(const char* begin, const char* end) {
  while (begin != end && *begin != '/' && *begin != '?' && *begin != '#') ++begin;
  return begin;
}

// An IPv6 address written without brackets, as the system's address
// parser reads one. Such a text cannot carry a port, so all of it is the
// host; any other text with colons (an IPv4 address or a name followed by
// ':' and more) is a host and a port.
bool IsUnbracketedIPv6(const Range& text) {
  // A NUL would end the text the parser reads early.
  if (!text.Contains(':') || text.Contains('\0')) return false;
  const std::string address(text.begin(), text.end());
  unsigned char bytes[16];
  return win32::inet_pton(win32::kAddressFamilyIPv6, address.c_str(), bytes) == 1;
}

}  // namespace

URLBuilder::URLBuilder(const CopiedUString<UTF8>& url) {
  URLInfo info(url);
  if (info.HasScheme()) SetScheme(info.Scheme());
  if (info.IsOpaque()) {
    SetOpaquePart(info.SchemeSpecificPart());
  } else {
    if (info.HasUserInfo()) SetUserInfo(info.UserInfo());
    if (info.HasAuthority()) SetHost(info.Host());
    if (info.HasPort()) SetPort(info.Port());
    if (info.HasPath()) SetPath(info.Path());
    if (info.HasQuery()) SetQuery(info.Query());
  }
  if (info.HasFragment()) SetFragment(info.Fragment());
}

void URLBuilder::SetHost(const UTextRange<UTF8>& text) {
  if (text.Contains(':') && !text.StartsWith("[")) {
    CopiedUString<UTF8> bracketed("[");
    bracketed.Append(text);
    bracketed.Append("]");
    host_ = std::move(bracketed);
  } else {
    host_ = CopiedUString<UTF8>(text);
  }
}

void URLBuilder::SetPath(const char* text) {
  Range path(text);
  if (HasNonAsciiByte(path)) throw URLPathNonAscii();
  SetPath(path);
}

void URLBuilder::SetAuthority(const UTextRange<UTF8>& text) {
  userInfo_.reset();
  host_.reset();
  port_.reset();
  // The parts are split as URLInfo splits the authority of "//" + text, so
  // that the text this builder composes parses back to the same parts: the
  // authority ends where a path, query or fragment would start, and the
  // last '@' ends the user information.
  const char* end = AuthorityEnd(text.begin(), text.end());
  const char* hostBegin = text.begin();
  const char* at = FindLast(text.begin(), end, '@');
  if (at != end) {
    Range userInfo(text.begin(), at);
    if (HasNonAsciiByte(userInfo)) throw URLEncodedDataNonAscii();
    SetUserInfo(userInfo);
    hostBegin = at + 1;
  }
  const char* colon = end;
  if (hostBegin != end && *hostBegin == '[') {
    // The colons of a bracketed IPv6 literal are not the port's; without
    // its ']' the whole text is the host.
    const char* close = Find(hostBegin, end, ']');
    if (close != end) colon = Find(close + 1, end, ':');
  } else if (!IsUnbracketedIPv6(Range(hostBegin, end))) {
    colon = Find(hostBegin, end, ':');
  }
  SetHost(Range(hostBegin, colon));
  std::uint32_t port = 0;
  if (colon != end && ParseUnsignedNumeral(Range(colon + 1, end), port) == kNumeralParsed) {
    port_ = port;
  }
}

void URLBuilder::AppendPath(CopiedUString<UTF8>& text) const {
  const CopiedUString<UTF8>& path = *path_;
  if (host_) {
    // Behind an authority the path is absolute: one '/', then the path
    // without its own leading '/', resolved as an absolute path.
    CopiedUString<UTF8> absolute("/");
    absolute.Append(path.StartsWith("/") ? path.Substring(1) : path.Text());
    text.Append(RemoveDotSegments(absolute));
  } else if (scheme_ || path.StartsWith("/")) {
    text.Append(path);
  } else {
    // A relative reference: a ':' in its first segment would read as the end
    // of a scheme.
    const char* slash = Find(path.begin(), path.end(), '/');
    Range first(path.begin(), slash);
    if (first.Contains(':')) {
      text.Append(URLEncode(first, URLSegmentNoColonCharacters()));
      text.Append(Range(slash, path.end()));
    } else {
      text.Append(path);
    }
  }
}

AutoUString<UTF8> URLBuilder::Text() const {
  AutoUString<UTF8> text;
  if (scheme_) {
    text.Append(*scheme_);
    text += ':';
  }
  if (opaque_) {
    text.Append(*opaque_);
  } else {
    if (host_) {
      text.Append("//");
      if (userInfo_) {
        text.Append(*userInfo_);
        text += '@';
      }
      text.Append(*host_);
      if (port_) {
        text += ':';
        text.Append(UnsignedDecimalNumeral(*port_, 1).Text());
      }
    }
    if (path_) AppendPath(text);
    if (query_ && !query_->IsEmpty()) {
      text += '?';
      text.Append(*query_);
    }
  }
  if (fragment_) {
    text += '#';
    text.Append(*fragment_);
  }
  return text;
}
