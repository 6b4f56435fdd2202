/*
 * Composes the header value once, at construction: scheme Bearer and token abc give "Bearer abc".
 */
#include "server/authorization_value.h"

AuthorizationValue::AuthorizationValue(const UTextRange<UTF8>& scheme,
                                       const UTextRange<UTF8>& token, bool flag)
    : scheme_(scheme), token_(token), headerValue_(scheme), flag_(flag) {
  headerValue_.Append(" ");
  if (!token.IsEmpty()) headerValue_.Append(token);
}
