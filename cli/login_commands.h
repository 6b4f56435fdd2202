// The three ways to log in, and the data source of the request commands.
// Each login returns true on success and throws CLIError for a refusal;
// false means the login was not attempted.
#pragma once

#include <functional>
#include <memory>

#include "cli/cli_configuration.h"
#include "base/strings/utext_range.h"
#include "server/logon.h"
#include "server/server_connection_parameters.h"
#include "server/server_data_source.h"

// User name and password. A user name over 255 bytes writes "The User name
// exceeds the maximum value of 255 bytes." to standard error and returns
// false without contacting the server.
bool PasswordLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& user,
                   const UTextRange<UTF8>& password, const UTextRange<UTF8>& masthead);
// A bearer token, sent as "Authorization: Bearer <token>".
bool TokenLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& token,
                const UTextRange<UTF8>& masthead);
// The Kerberos credentials of the user's session.
bool WindowsAuthenticationLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& masthead);

// The current Windows user as "DOMAIN\\user", for messages; "unknown user"
// (after a line on standard error) when there is none.
CopiedUString<UTF8> GetSamCompatibleUserName();

// The login exchange on the data source, then HandleLogonResult.
bool SendLoginRequest(ServerDataSource& dataSource);
// Runs the trust dialogue for an untrusted certificate, raises the failure
// of any outcome but 0, and on success saves the session cache (the data
// source's server URL, user and session token). True or throws.
bool HandleLogonResult(LogonResult result, ServerDataSource& dataSource);
// The same, a yes in the trust dialogue followed by logInAgain in place of
// the default login on the data source.
bool HandleLogonResult(LogonResult result, ServerDataSource& dataSource,
                       const std::function<LogonResult()>& logInAgain);
// "Logon Failed: " and the outcome's text, with its exit code (4 for an
// untrusted certificate, else 2).
[[noreturn]] void ThrowLogonFailure(const LogonResult& result);

// A server text with user information ("https://bob:pw@host") is refused
// with CLIError (exit code -1) before it is shown, stored or sent: the user
// name and password have options of their own.
void RefuseUserInformation(const UTextRange<UTF8>& server);

// A server URL whose host cannot name the server's trust directory (a
// control character, ".", "..", too long) is refused with CLIError "The
// server name "<host>" cannot be used as a folder name." (exit code -1),
// the host shown with its controls escaped, before any request. An empty
// host is left to the trust directory's own refusal.
void RefuseServerNameNamingNoFolder(const UTextRange<UTF8>& serverURL);

// A user name or password holding a NUL is refused with CLIError "The user
// name must not contain a NUL character." or "The password must not contain
// a NUL character." (exit code -1) before anything is sent or stored: the
// HTTP client would take the text only up to the NUL, as another user's.
void RefuseNulInCredentials(const UTextRange<UTF8>& user, const UTextRange<UTF8>& password);

// The parameters of each road: the server text normalised (user information
// refused as above), the user name and password checked as above, the data
// directory as the trust base.
ServerConnectionParameters MakePasswordConnectionParameters(const UTextRange<UTF8>& server,
                                                            const UTextRange<UTF8>& user,
                                                            const UTextRange<UTF8>& password);
ServerConnectionParameters MakeTokenConnectionParameters(const UTextRange<UTF8>& server,
                                                         const UTextRange<UTF8>& token);
ServerConnectionParameters MakeRequestConnectionParameters(const UTextRange<UTF8>& host,
                                                           const UTextRange<UTF8>& user,
                                                           const SessionTokenPtr& session);
// The data source of a request: the cached host, user and session token.
// A data source neither copies nor moves, so it comes on the heap.
std::unique_ptr<ServerDataSource> MakeRequestDataSource(const CLIConfiguration& configuration);
