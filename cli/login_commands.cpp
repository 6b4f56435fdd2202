/*
 * Logs in to a server with a password, a token or the user's Kerberos credentials, and saves the
 * resulting session. Each login builds connection parameters from a checked URL, prepares server
 * trust on the data source, sends the logon and hands the result to HandleLogonResult, which may
 * run the trust dialogue and then saves the configuration or throws. The Kerberos login needs two
 * exchanges: the first learns the server's principal, the second sends a token for it and checks
 * the server's answer.
 */
#include "cli/login_commands.h"

#include <functional>
#include <string>

#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "cli/data_directory.h"
#include "cli/quiet_mode.h"
#include "cli/server_trust_dialogue.h"
#include "base/errors/exception_pl.h"
#include "base/strings/control_character_escape.h"
#include "base/errors/utf_conversions.h"
#include "server/current_user_name.h"
#include "server/kerberos_client.h"
#include "server/bearer_token.h"
#include "server/normalize_server_url.h"
#include "server/principal_names_host.h"
#include "server/server_trust.h"
#include "url/ascii_host_name.h"
#include "url/url_info.h"

namespace {

constexpr std::size_t kMaxUserNameBytes = 255;
const UTextRange<UTF8> kLoginPath("/api/login");

// Makes a new copy of the cached path on each call. The first use in a run may create the data
// directory, so building connection parameters can throw CLIDataDirectory's errors.
FileLocationPtr TrustBase() { return std::make_unique<FileLocation>(CLIDataDirectory()); }

// The fixed texts of the refusals that have their own.
const char* RefusalText(LogonOutcome outcome) {
  switch (outcome) {
    case kLogonPasswordChangeRequired:
      return "Your password has expired, please log in from a Quillon Console to change it.";
    case kLogonUserUpgradeRequired:
      return "You must upgrade your account. Please log in from a Quillon Console.";
    case kLogonMissingPermission:
      return "Your account has been disabled.";
    case kLogonMissingRole:
      return "Your account has been disabled because you no longer have an assigned role.";
    case kLogonCertificateNotTrusted:
      return "The server's SSL certificate is not trusted.";
    case kLogonTooManyAttempts:
      return "You have made too many login attempts. Please try again later.";
    case kLogonAPIPermissionRequired:
      return "Your account is not allowed to log in from REST API / CLI.";
    case kLogonLocalUserRequired:
      return "Local user login required. Cannot use identity provider credentials to login because "
             "SAML authentication is enabled.";
    case kLogonLocalOperatorsDisabled:
      return "The login operation using a local operator is not allowed.";
    case kLogonLocalOperatorsSettingCorrupted:
      return "The \"Disable local operators\" setting is corrupted. Use the Quillon Administration "
             "Tool to fix this issue.";
    default:
      // Null tells ThrowLogonFailure to use the message that came with the result.
      return nullptr;
  }
}

// The order matters: user information is looked for in the text as the user gave it, before
// normalizing, while the folder check takes the host from the normalized URL.
CopiedUString<UTF8> BaseURL(const UTextRange<UTF8>& server) {
  RefuseUserInformation(server);
  CopiedUString<UTF8> url = NormalizeServerURL(server);
  RefuseServerNameNamingNoFolder(url.Text());
  return url;
}

}  // namespace

void RefuseUserInformation(const UTextRange<UTF8>& server) {
  if (HasUserInformation(server)) {
    ThrowCLIError(UTextRange<UTF8>("The server URL must not contain a user name or password. Use "
                                   "--user and --password instead."),
                  -1);
  }
}

void RefuseServerNameNamingNoFolder(const UTextRange<UTF8>& serverURL) {
  const CopiedUString<UTF8> host = ServerHostOf(serverURL);
  // Without a host there is no folder name to judge, so this check lets the URL pass.
  if (host.IsEmpty()) return;
  try {
    // Called only for its exceptions. The two caught below mean that the host cannot name a trust
    // folder; others pass through to the caller.
    ServerTrustFolderName(host.Text());
    return;
  } catch (const IllegalFileName&) {
  } catch (const IllegalFileNameReserved&) {
  }
  CopiedUString<UTF8> message(UTextRange<UTF8>("The server name \""));
  // The host is text from outside, so its control characters are escaped before it is quoted on
  // the terminal.
  message += EscapeControlCharactersInLine(host.Text()).Text();
  message += UTextRange<UTF8>("\" cannot be used as a folder name.");
  ThrowCLIError(message.Text(), -1);
}

void RefuseNulInCredentials(const UTextRange<UTF8>& user, const UTextRange<UTF8>& password) {
  if (user.Contains('\0')) {
    ThrowCLIError(UTextRange<UTF8>("The user name must not contain a NUL character."), -1);
  }
  if (password.Contains('\0')) {
    ThrowCLIError(UTextRange<UTF8>("The password must not contain a NUL character."), -1);
  }
}

ServerConnectionParameters MakePasswordConnectionParameters(const UTextRange<UTF8>& server,
                                                            const UTextRange<UTF8>& user,
                                                            const UTextRange<UTF8>& password) {
  // Checked first, so that a refused credential stops the call before the URL is examined or the
  // data directory is touched.
  RefuseNulInCredentials(user, password);
  return ServerConnectionParameters(BaseURL(server).Text(), user, password, nullptr,
                                    TrustBase());
}

ServerConnectionParameters MakeTokenConnectionParameters(const UTextRange<UTF8>& server,
                                                         const UTextRange<UTF8>& token) {
  BearerToken bearer;
  bearer.token = CopiedUString<UTF8>(token);
  return ServerConnectionParameters(BaseURL(server).Text(), bearer, nullptr, TrustBase());
}

ServerConnectionParameters MakeRequestConnectionParameters(const UTextRange<UTF8>& host,
                                                           const UTextRange<UTF8>& user,
                                                           const SessionTokenPtr& session) {
  // A stored session needs no password, so an empty one is passed and only the user name is really
  // checked.
  RefuseNulInCredentials(user, UTextRange<UTF8>());
  return ServerConnectionParameters(BaseURL(host).Text(), user, UTextRange<UTF8>(),
                                    CopySessionToken(session), TrustBase());
}

std::unique_ptr<ServerDataSource> MakeRequestDataSource(const CLIConfiguration& configuration) {
  return std::make_unique<ServerDataSource>(MakeRequestConnectionParameters(
      configuration.host.Text(), configuration.user.Text(), configuration.session));
}

void ThrowLogonFailure(const LogonResult& result) {
  CopiedUString<UTF8> message(UTextRange<UTF8>("Logon Failed: "));
  const char* fixed = RefusalText(result.outcome);
  message += fixed != nullptr ? UTextRange<UTF8>(fixed) : result.message.Text();
  // Exit code 4 lets a caller tell an untrusted certificate from the other refusals, which end
  // with 2.
  ThrowCLIError(message.Text(), result.outcome == kLogonCertificateNotTrusted ? 4 : 2);
}

bool HandleLogonResult(LogonResult result, ServerDataSource& dataSource) {
  // The retry given here repeats the plain logon. WindowsAuthenticationLogin passes its own
  // instead, so that a repeated attempt also makes a new token and checks the server's answer.
  return HandleLogonResult(std::move(result), dataSource,
                           [&dataSource] { return TryDefaultLogon(dataSource, kLoginPath, true); });
}

bool HandleLogonResult(LogonResult result, ServerDataSource& dataSource,
                       const std::function<LogonResult()>& logInAgain) {
  // The dialogue's result replaces the first one, so the test below judges the final outcome: a
  // confirmed certificate followed by a successful logon is saved, while a refusal is thrown. In
  // quiet mode the third argument is false.
  if (result.outcome == kLogonCertificateNotTrusted) {
    result = ConfirmServerTrust(dataSource, result.message.Text(), !IsQuietMode(), false, logInAgain);
  }
  if (result.outcome != kLogonSucceeded) ThrowLogonFailure(result);
  // The parameters are read after the logon, so that the session token saved is the one the data
  // source holds by then. A failed login never gets here and so does not overwrite the saved
  // configuration.
  const ServerConnectionParameters& parameters = dataSource.Parameters();
  SaveCLIConfiguration(CLIConfiguration(parameters.m_serverURL.Text(), parameters.m_user.Text(),
                                        parameters.m_sessionToken));
  // False is never returned, since failures throw. The bool lets the login functions pass this
  // result straight on.
  return true;
}

bool SendLoginRequest(ServerDataSource& dataSource) {
  return HandleLogonResult(TryDefaultLogon(dataSource, kLoginPath, true), dataSource);
}

bool PasswordLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& user,
                   const UTextRange<UTF8>& password, const UTextRange<UTF8>& masthead) {
  // A name of exactly 255 bytes passes. One of 256 is reported and gives false before a connection
  // is set up, unlike a server's refusal, which throws.
  if (user.Length() > kMaxUserNameBytes) {
    WriteErrorLine(UTextRange<UTF8>("The User name exceeds the maximum value of 255 bytes."));
    return false;
  }
  ServerDataSource dataSource(MakePasswordConnectionParameters(server, user, password));
  // Trust has to be prepared on this data source before the logon request, the first one sent
  // here, goes out over it.
  PrepareServerTrust(dataSource, masthead);
  return SendLoginRequest(dataSource);
}

bool TokenLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& token,
                const UTextRange<UTF8>& masthead) {
  ServerDataSource dataSource(MakeTokenConnectionParameters(server, token));
  PrepareServerTrust(dataSource, masthead);
  return SendLoginRequest(dataSource);
}

CopiedUString<UTF8> GetSamCompatibleUserName() {
  const auto name = Windows::CurrentUserName(Windows::NameSamCompatible);
  // A missing name is reported but not thrown, so that the caller can still finish its own message
  // with the placeholder.
  if (name == nullptr) {
    WriteErrorLine(UTextRange<UTF8>("Unable to retrieve the username."));
    return CopiedUString<UTF8>(UTextRange<UTF8>("unknown user"));
  }
  return TranscodeU16ToU8(*name);
}

namespace {

// The server's Kerberos answer to a login it accepted must complete the
// client's security context (mutual authentication); otherwise the answer
// did not come from the principal the token was made for, and the login
// does not count.
void CheckServerAnswer(KerberosClient& client, const ServicePrincipalName& principal, LogonResult& result) {
  // A login the server refused keeps its own outcome and message; only an accepted one has an
  // answer to verify.
  if (result.outcome != kLogonSucceeded) return;
  bool complete = false;
  try {
    // The challenge goes to the same client that made the token, because only its security context
    // can be completed by the answer. An exception counts as an incomplete context.
    complete = client.MakeAuthorization(principal, &result.challenge).Flag();
  } catch (...) {
    complete = false;
  }
  if (!complete) {
    // RefusalText has no text for this outcome, so ThrowLogonFailure shows the message set here
    // and ends with exit code 2.
    result.outcome = kLogonFailed;
    result.message = CopiedUString<UTF8>(
        UTextRange<UTF8>("Could not authenticate with your Windows session credentials"));
  }
}

// One attempt of the second step: a token of a fresh security context for
// the principal, and the server's answer checked against that context.
LogonResult KerberosLogon(ServerDataSource& dataSource, const ServicePrincipalName& principal) {
  // The client must live through the whole attempt: it makes the token, then checks the reply to
  // it. A new one for each attempt keeps a retry from continuing a used context.
  KerberosClient client;
  const AuthorizationValue token = client.MakeAuthorization(principal, nullptr);
  LogonResult answer = TryLogon(dataSource, kLoginPath, &token, true, false);
  CheckServerAnswer(client, principal, answer);
  return answer;
}

[[noreturn]] void ThrowForeignPrincipal(const ServicePrincipalName& principal,
                                        const UTextRange<UTF8>& host) {
  // Both names are escaped, since the principal is the server's own text and must not be able to
  // control the terminal.
  CopiedUString<UTF8> message(UTextRange<UTF8>("Logon Failed: The server named the Kerberos principal \""));
  message += EscapeControlCharactersInLine(principal.Text().Text()).Text();
  message += UTextRange<UTF8>("\", which is not a service of the server \"");
  message += EscapeControlCharactersInLine(host).Text();
  message += UTextRange<UTF8>("\".");
  ThrowCLIError(message.Text(), 2);
}

}  // namespace

bool WindowsAuthenticationLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& masthead) {
  const auto domainName = Windows::CurrentUserName(Windows::NameDnsDomain);
  if (domainName == nullptr) {
    CopiedUString<UTF8> message(UTextRange<UTF8>("Logon failed for "));
    // The name comes from the user database: its controls are shown, not obeyed.
    message += EscapeControlCharactersInLine(GetSamCompatibleUserName().Text()).Text();
    message += UTextRange<UTF8>(": The User has not a domain user account.");
    ThrowCLIError(message.Text(), -1);
  }
  const CopiedUString<UTF8> user = TranscodeU16ToU8(*domainName);
  CopiedUString<UTF8> userLine(UTextRange<UTF8>("User    : "));
  // The principal comes from the credential cache, which anyone who can
  // write the user's cache file names: its controls are shown, not obeyed.
  userLine += EscapeControlCharactersInLine(user.Text()).Text();
  WriteOutputLine(userLine.Text());

  // First step: ask the server for its principal name, without credentials.
  const CopiedUString<UTF8> serverURL = BaseURL(server);
  ServerDataSource first(ServerConnectionParameters(serverURL.Text(), true, nullptr, TrustBase()));
  PrepareServerTrust(first, masthead);
  LogonResult result = TryDefaultLogon(first, kLoginPath, true);
  // A failure with a proxy set may be the proxy's doing, so the proxy is cleared and the server
  // asked once more directly.
  if (result.outcome == kLogonFailed && !first.Parameters().m_proxy.IsEmpty()) {
    first.Parameters().m_proxy = CopiedUString<UTF8>();
    result = TryDefaultLogon(first, kLoginPath, true);
  } else if (result.outcome == kLogonCertificateNotTrusted) {
    result = ConfirmServerTrust(first, result.message.Text(), !IsQuietMode(), false);
  }
  // The first step is judged by the principal alone, not by the outcome: a refused request that
  // still brought a principal goes on to the second step.
  if (result.principal == nullptr) {
    WriteErrorLine(UTextRange<UTF8>("Failed to get the principal name."));
    // This call does not return, so the dereference below is reached only with a principal.
    ThrowLogonFailure(result);
  }

  // The principal must be a service of the server the user asked for, by
  // its name or by the address this exchange reached; otherwise the token
  // would be one for another service of the realm, which this server could
  // relay. No ticket is asked for then.
  const ServicePrincipalName principal(*result.principal);
  const UTextRange<UTF8> serverHost = URLInfo(serverURL).Host();
  // The name the exchange reached is the host's ASCII form.
  if (!PrincipalNamesHost(principal, ASCIIHostName(serverHost).Text(),
                          result.connectedAddress.Text())) {
    ThrowForeignPrincipal(principal, serverHost);
  }

  // Second step: a Kerberos token for that principal. When the trust
  // dialogue runs on this step, a yes makes the step again with a fresh
  // token: the login stays a Kerberos login, its answer checked as always.
  ServerDataSource second(ServerConnectionParameters(serverURL.Text(), user.Text(), principal, nullptr,
                                                     TrustBase()));
  // Takes over the first step's proxy setting as it ended, so a proxy cleared there is not tried
  // again here.
  second.Parameters().m_proxy = first.Parameters().m_proxy;
  // The lambda holds references to two locals, which live until HandleLogonResult has returned.
  // The same lambda serves the first attempt and the one after the dialogue, so neither can skip
  // the check of the server's answer.
  const auto kerberosLogon = [&second, &principal] { return KerberosLogon(second, principal); };
  return HandleLogonResult(kerberosLogon(), second, kerberosLogon);
}
