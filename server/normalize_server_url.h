// The server text an operator types, made the base URL of every data source.
#pragma once

#include "base/errors/exception_pl.h"
#include "base/strings/copied_ustring.h"

// A server text that holds user information ("https://bob:pw@host",
// "bob@host"). Such a text is refused rather than used, so that a password
// written into it never travels into the session cache, a trust directory's
// name or a message.
class UserInfoInServerURL : public ExceptionPL {
 public:
  UserInfoInServerURL();
  OXL_EXCEPTION_TYPE_NAME("UserInfoInServerURL")
};

// True when the server text holds user information: a text beginning with
// "http://" or "https://", in any ASCII case, with a '@' in its authority;
// any other text with a '@' in front of its first '/', '?' or '#', where the
// authority ends (URLBuilder::SetAuthority reads it so).
bool HasUserInformation(const UTextRange<UTF8>& server);

// A text beginning with "http://" or "https://", in any ASCII case, is
// rebuilt as a URL with the scheme "https" and the port 52311 unless it
// gives one; any other text is taken whole as an authority (host, port) of
// an "https" URL, with the port 52311 unless it gives one: "server" gives
// "https://server:52311". A text with user information raises
// UserInfoInServerURL; a port that is given but is not a decimal numeral
// raises InvalidPortNumber.
CopiedUString<UTF8> NormalizeServerURL(const UTextRange<UTF8>& server);
