// AuthorizationValue: the value of an "Authorization" header: a scheme
// ("Kerberos", "Bearer"), one blank, then the token when there is one.
#pragma once

#include "base/strings/copied_ustring.h"

class AuthorizationValue {
 public:
  // Three empty texts, flag false.
  AuthorizationValue() = default;
  // Composes the header value; with an empty token it ends in the blank.
  AuthorizationValue(const UTextRange<UTF8>& scheme, const UTextRange<UTF8>& token, bool flag);

  const CopiedUString<UTF8>& Scheme() const noexcept { return scheme_; }
  const CopiedUString<UTF8>& Token() const noexcept { return token_; }
  const CopiedUString<UTF8>& HeaderValue() const noexcept { return headerValue_; }
  // For a Kerberos value: the security context is complete.
  bool Flag() const noexcept { return flag_; }

 private:
  CopiedUString<UTF8> scheme_;
  CopiedUString<UTF8> token_;
  CopiedUString<UTF8> headerValue_;
  bool flag_ = false;
};
