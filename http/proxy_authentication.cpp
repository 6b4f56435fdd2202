/*
 * Turns a comma-separated list of method names into a bit mask, and tells whether a proxy URL
 * carries a user or password. The second answer can serve as credentialsInURL, which matters only
 * when the list is empty.
 */
#include "http/proxy_authentication.h"

#include "base/strings/ascii.h"
#include "base/strings/text_splitting.h"

namespace {

constexpr std::uint32_t kDigestBits = 2 | 16;
// Basic and Digest: the methods that send the user and password given.
constexpr std::uint32_t kPasswordBits = 1 | 2;

struct Method {
  const char* name;
  std::uint32_t bit;
};

constexpr Method kMethods[] = {
    {"basic", 1}, {"digest", 2}, {"negotiate", 4}, {"ntlm", 8}, {"digest_ie", 16},
};

}  // namespace

NoProxyAuthenticationMethodError::NoProxyAuthenticationMethodError()
    : ExceptionPL("The proxy authentication method set is not valid.") {}

FIPSNotSupportedAuthenticationMethodError::FIPSNotSupportedAuthenticationMethodError()
    : ExceptionPL("The proxy authentication method set is not supported in fips mode.") {}

std::uint32_t ProxyAuthenticationMask(const UTextRange<UTF8>& methods, bool fipsMode,
                                      bool credentialsInURL) {
  std::uint32_t mask = credentialsInURL ? kPasswordBits : 0xFFFFFEEF;
  if (!methods.IsEmpty()) {
    // A given list replaces the default entirely: "basic,ntlm" yields 1 | 8 = 9. Unknown words are
    // skipped, and only a list without one known name throws.
    mask = 0;
    for (const UTextRange<UTF8>& word : SplitText(methods, ",", true, false)) {
      for (const Method& method : kMethods) {
        if (Ascii::EqualIgnoringCase(word, UTextRange<UTF8>(method.name))) mask |= method.bit;
      }
    }
    if (mask == 0) throw NoProxyAuthenticationMethodError();
  }
  if (fipsMode) {
    // Drops digest and digest_ie: "basic,digest" shrinks from 3 to 1, while "digest" alone leaves
    // 0 and throws.
    mask &= ~kDigestBits;
    if (mask == 0) throw FIPSNotSupportedAuthenticationMethodError();
  }
  return mask;
}

bool ProxyURLHasCredentials(std::string_view proxy) {
  const std::size_t scheme = proxy.find("://");
  if (scheme != std::string_view::npos) proxy.remove_prefix(scheme + 3);
  // Cuts off path, query and fragment, where an '@' would not mark credentials.
  proxy = proxy.substr(0, proxy.find_first_of("/?#"));
  // Takes the last '@', so "u:p@q@host" yields "u:p@q".
  const std::size_t at = proxy.rfind('@');
  if (at == std::string_view::npos) return false;
  const std::string_view userInfo = proxy.substr(0, at);
  return !userInfo.empty() && userInfo != ":";
}
