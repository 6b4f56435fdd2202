// The three ways to log in. Each returns true on success and throws CLIError
// for a refusal; false means the login was not attempted.
#pragma once

#include "core/utext_range.h"

// User name and password. A user name over 255 bytes writes "The User name
// exceeds the maximum value of 255 bytes." to standard error and returns
// false without contacting the server.
bool PasswordLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& user,
                   const UTextRange<UTF8>& password, const UTextRange<UTF8>& masthead);
// A bearer token.
bool TokenLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& token,
                const UTextRange<UTF8>& masthead);
// The Kerberos credentials of the user's session.
bool WindowsAuthenticationLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& masthead);
