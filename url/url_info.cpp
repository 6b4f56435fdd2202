/*
 * Splits a URL in one scan that only sets pointers to delimiters; the accessors derive the parts
 * from these marks afterwards. The marks are also the scan's state: which of them are set decides
 * what the next delimiter means. The end helpers fall back on each other, from AuthorityEnd to
 * PathEnd to FragmentOrEnd, so a part ends at the next one present.
 */
#include "url/url_info.h"

#include "base/numerals/numeral_parsing.h"
#include "url/url_errors.h"

URLInfo::URLInfo(const UTextRange<UTF8>& text) noexcept : begin_(text.begin()), end_(text.end()) {
  Parse();
}

URLInfo::URLInfo(const CopiedUString<UTF8>& text) noexcept : URLInfo(text.Text()) {}

// One pass from left to right. The '[' and ']' of an IPv6 literal at the
// start of the host are remembered so that the colons inside it are not
// taken for the port's. The first ':' behind the host starts the port, so a
// host never holds a ':' outside brackets. Nothing tests which characters a
// scheme holds.
void URLInfo::Parse() noexcept {
  const char* openBracket = nullptr;
  const char* closeBracket = nullptr;
  for (const char* p = begin_; p != end_; ++p) {
    switch (*p) {
      case '#':
        // Everything behind the first '#' is fragment, so the scan stops before a later delimiter
        // can set a mark.
        fragmentMark_ = p;
        return;
      case '/':
        if (queryMark_ != nullptr) break;
        if (p == begin_ || (schemeMark_ != nullptr && p == schemeMark_ + 1)) {
          pathStart_ = p;
        } else if (authorityMark_ == nullptr) {
          if (pathStart_ != nullptr && p == pathStart_ + 1) {  // "//" opens the authority
            authorityMark_ = pathStart_;
            pathStart_ = nullptr;
          }
        } else if (pathStart_ == nullptr) {
          pathStart_ = p;
        }
        break;
      case ':':
        if (pathStart_ != nullptr || queryMark_ != nullptr) break;
        if (authorityMark_ == nullptr) {
          if (schemeMark_ == nullptr) schemeMark_ = p;
        } else if (portMark_ == nullptr && (openBracket == nullptr || closeBracket != nullptr)) {
          // In "//[::1]:80" the colons between the brackets are passed over and the one behind ']'
          // is taken.
          portMark_ = p;
        }
        break;
      case '?':
        if (queryMark_ != nullptr) break;
        // In an opaque URL the '?' belongs to the opaque part.
        if (schemeMark_ != nullptr && authorityMark_ == nullptr && pathStart_ == nullptr) break;
        queryMark_ = p;
        break;
      case '@':
        if (authorityMark_ != nullptr && pathStart_ == nullptr && queryMark_ == nullptr) {
          // A later '@' overwrites an earlier one: "//a@b@c" has the user information "a@b" and
          // the host "c".
          userInfoMark_ = p;
          // A ':' or '[' in front of the '@' was in the user information.
          portMark_ = nullptr;
          openBracket = closeBracket = nullptr;
        }
        break;
      case '[':
        // The authority test must stay in front of HostBegin(), which computes from
        // authorityMark_. A '[' further inside the host is an ordinary character.
        if (authorityMark_ != nullptr && pathStart_ == nullptr && queryMark_ == nullptr &&
            openBracket == nullptr && p == HostBegin()) {
          openBracket = p;
        }
        break;
      case ']':
        if (openBracket != nullptr && closeBracket == nullptr) closeBracket = p;
        break;
      default:
        break;
    }
  }
}

const char* URLInfo::FragmentOrEnd() const noexcept {
  return fragmentMark_ != nullptr ? fragmentMark_ : end_;
}

const char* URLInfo::PathEnd() const noexcept {
  return queryMark_ != nullptr ? queryMark_ : FragmentOrEnd();
}

const char* URLInfo::AuthorityEnd() const noexcept {
  return pathStart_ != nullptr ? pathStart_ : PathEnd();
}

UTextRange<UTF8> URLInfo::Scheme() const {
  if (schemeMark_ == nullptr) throw NoSchemeError();
  return UTextRange<UTF8>(begin_, schemeMark_);
}

UTextRange<UTF8> URLInfo::SchemeSpecificPart() const {
  if (schemeMark_ == nullptr) throw NoSchemeError();
  return UTextRange<UTF8>(schemeMark_ + 1, FragmentOrEnd());
}

UTextRange<UTF8> URLInfo::UserInfo() const {
  if (userInfoMark_ == nullptr) throw NoUserInfoError();
  if (authorityMark_ == nullptr) throw NoAuthorityError();
  return UTextRange<UTF8>(AuthorityBegin(), userInfoMark_);
}

const char* URLInfo::HostBegin() const noexcept {
  return userInfoMark_ != nullptr ? userInfoMark_ + 1 : AuthorityBegin();
}

UTextRange<UTF8> URLInfo::Host() const {
  if (authorityMark_ == nullptr) throw NoHostError();
  return UTextRange<UTF8>(HostBegin(), portMark_ != nullptr ? portMark_ : AuthorityEnd());
}

bool URLInfo::HasPort() const {
  if (portMark_ == nullptr) return false;
  if (authorityMark_ == nullptr) throw NoAuthorityError();
  return AuthorityEnd() - portMark_ > 1;
}

std::uint32_t URLInfo::Port() const {
  if (!HasPort()) throw NoPortError();
  std::uint32_t port = 0;
  if (ParseUnsignedNumeral(UTextRange<UTF8>(portMark_ + 1, AuthorityEnd()), port) !=
      kNumeralParsed) {
    throw InvalidPortNumber();
  }
  return port;
}

bool URLInfo::IsOpaque() const noexcept {
  return schemeMark_ != nullptr && authorityMark_ == nullptr && pathStart_ == nullptr;
}

// Gives "joe" for "mailto:joe" and "a/b" for "a/b?q".
UTextRange<UTF8> URLInfo::PathWithoutSlash() const noexcept {
  return UTextRange<UTF8>(schemeMark_ != nullptr ? schemeMark_ + 1 : begin_, PathEnd());
}

bool URLInfo::HasPath() const noexcept {
  if (pathStart_ != nullptr) return true;
  if (authorityMark_ != nullptr) return false;
  return !PathWithoutSlash().IsEmpty();
}

UTextRange<UTF8> URLInfo::Path() const {
  if (pathStart_ != nullptr) return UTextRange<UTF8>(pathStart_, PathEnd());
  if (authorityMark_ != nullptr) throw NoPathError();
  UTextRange<UTF8> path = PathWithoutSlash();
  if (path.IsEmpty()) throw NoPathError();
  return path;
}

UTextRange<UTF8> URLInfo::Query() const {
  if (queryMark_ == nullptr) throw NoQueryError();
  return UTextRange<UTF8>(queryMark_ + 1, FragmentOrEnd());
}

UTextRange<UTF8> URLInfo::Fragment() const {
  if (fragmentMark_ == nullptr) throw NoFragmentError();
  return UTextRange<UTF8>(fragmentMark_ + 1, end_);
}
