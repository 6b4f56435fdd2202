// URLInfo: a parsed view of one URL text (RFC 3986, 3), without a copy.
//
// Parsing is one pass that only records where the delimiters are; it never
// fails and never allocates. The accessors cut ranges out of the text and
// throw the InvalidURLInfoUse family for a part the URL does not have. The
// text must outlive the URLInfo and every range taken from it.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

class URLInfo {
 public:
  explicit URLInfo(const UTextRange<UTF8>& text) noexcept;
  explicit URLInfo(const CopiedUString<UTF8>& text) noexcept;

  // From the start to the ':' that ends the scheme. NoSchemeError.
  UTextRange<UTF8> Scheme() const;
  // From behind the scheme's ':' to the '#' or the end. NoSchemeError.
  UTextRange<UTF8> SchemeSpecificPart() const;
  // From behind "//" to the '@'. NoUserInfoError, then NoAuthorityError.
  UTextRange<UTF8> UserInfo() const;
  // From behind the '@' (or "//") to the port's ':' or the end of the
  // authority: the first ':' behind the host ends it, and the brackets of an
  // IPv6 literal that opens the host are kept. NoHostError.
  UTextRange<UTF8> Host() const;
  // False without a port mark; true when the port text is not empty.
  // NoAuthorityError for a port mark without authority.
  bool HasPort() const;
  // The port text, everything behind the port's ':', as an unsigned 32-bit
  // decimal numeral (no range check against 65535). NoPortError when there
  // is no port text, InvalidPortNumber when it is not such a numeral.
  std::uint32_t Port() const;
  // A scheme with neither authority nor a path starting with '/'.
  bool IsOpaque() const noexcept;
  bool HasPath() const noexcept;
  // From the path's '/' (or behind the scheme, in a URL without authority)
  // to the '?', the '#' or the end. NoPathError.
  UTextRange<UTF8> Path() const;
  // From behind the '?' to the '#' or the end. NoQueryError.
  UTextRange<UTF8> Query() const;
  // From behind the '#' to the end. NoFragmentError.
  UTextRange<UTF8> Fragment() const;

  bool HasScheme() const noexcept { return schemeMark_ != nullptr; }
  bool HasAuthority() const noexcept { return authorityMark_ != nullptr; }
  bool HasUserInfo() const noexcept { return userInfoMark_ != nullptr; }
  bool HasQuery() const noexcept { return queryMark_ != nullptr; }
  bool HasFragment() const noexcept { return fragmentMark_ != nullptr; }

 private:
  void Parse() noexcept;
  // Behind "//": where the user information, or else the host, starts.
  const char* AuthorityBegin() const noexcept { return authorityMark_ + 2; }
  // Behind the '@', else behind "//".
  const char* HostBegin() const noexcept;
  // The path start, else the '?', else the '#', else the end.
  const char* AuthorityEnd() const noexcept;
  // The '?', else the '#', else the end.
  const char* PathEnd() const noexcept;
  // The '#', else the end.
  const char* FragmentOrEnd() const noexcept;
  // Without a path start: the text between the scheme (or the start) and
  // the query, the fragment or the end.
  UTextRange<UTF8> PathWithoutSlash() const noexcept;

  const char* begin_;
  const char* end_;
  // Each mark points at its delimiter in the text, or is null.
  const char* schemeMark_ = nullptr;     // ':'
  const char* authorityMark_ = nullptr;  // the first '/' of "//"
  const char* userInfoMark_ = nullptr;   // '@'
  const char* portMark_ = nullptr;       // ':'
  const char* pathStart_ = nullptr;      // '/'
  const char* queryMark_ = nullptr;      // '?'
  const char* fragmentMark_ = nullptr;   // '#'
};
