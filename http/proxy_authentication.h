// The proxy authentication methods of a request, as libcurl's mask.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/errors/exception_pl.h"
#include "base/strings/utext_range.h"

class NoProxyAuthenticationMethodError : public ExceptionPL {
 public:
  NoProxyAuthenticationMethodError();
  OXL_EXCEPTION_TYPE_NAME("NoProxyAuthenticationMethodError")
};

class FIPSNotSupportedAuthenticationMethodError : public ExceptionPL {
 public:
  FIPSNotSupportedAuthenticationMethodError();
  OXL_EXCEPTION_TYPE_NAME("FIPSNotSupportedAuthenticationMethodError")
};

// The CURLOPT_PROXYAUTH mask of a comma-separated list of "basic" (1),
// "digest" (2), "negotiate" (4), "ntlm" (8) and "digest_ie" (16), compared
// without regard to ASCII case, blanks around the words and empty words
// ignored; unknown words add nothing. An empty list gives 0xFFFFFEEF (every
// method but Digest-IE). A list that names no known method throws
// NoProxyAuthenticationMethodError. In FIPS mode the digest bits are removed,
// and a mask left empty throws FIPSNotSupportedAuthenticationMethodError.
// With credentials written in the proxy's URL, an empty list gives the
// methods that send them, Basic and Digest (3), as curl uses such a proxy;
// the integrated methods (Negotiate, NTLM with the user's own logon) are
// for a proxy URL without them.
std::uint32_t ProxyAuthenticationMask(const UTextRange<UTF8>& methods, bool fipsMode,
                                      bool credentialsInURL = false);

// Whether a proxy text as libcurl takes it ("[scheme://][user[:password]@]
// host[:port][/...]") names a user or a password before its host.
bool ProxyURLHasCredentials(std::string_view proxy);
