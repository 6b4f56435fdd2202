#include "cli/login_commands.h"

#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "cli/data_directory.h"
#include "cli/quiet_mode.h"
#include "cli/server_trust_dialogue.h"
#include "base/errors/exception_pl.h"
#include "server/bearer_token.h"
#include "server/normalize_server_url.h"

namespace {

constexpr std::size_t kMaxUserNameBytes = 255;
const UTextRange<UTF8> kLoginPath("/api/login");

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
      return nullptr;
  }
}

}  // namespace

ServerConnectionParameters MakePasswordConnectionParameters(const UTextRange<UTF8>& server,
                                                            const UTextRange<UTF8>& user,
                                                            const UTextRange<UTF8>& password) {
  return ServerConnectionParameters(NormalizeServerURL(server).Text(), user, password, nullptr,
                                    TrustBase());
}

ServerConnectionParameters MakeTokenConnectionParameters(const UTextRange<UTF8>& server,
                                                         const UTextRange<UTF8>& token) {
  BearerToken bearer;
  bearer.token = CopiedUString<UTF8>(token);
  return ServerConnectionParameters(NormalizeServerURL(server).Text(), bearer, nullptr, TrustBase());
}

ServerConnectionParameters MakeRequestConnectionParameters(const UTextRange<UTF8>& host,
                                                           const UTextRange<UTF8>& user,
                                                           const SessionTokenPtr& session) {
  return ServerConnectionParameters(NormalizeServerURL(host).Text(), user, UTextRange<UTF8>(),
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
  ThrowCLIError(message.Text(), result.outcome == kLogonCertificateNotTrusted ? 4 : 2);
}

bool HandleLogonResult(LogonResult result, ServerDataSource& dataSource) {
  if (result.outcome == kLogonCertificateNotTrusted) {
    result = ConfirmServerTrust(dataSource, result.message.Text(), !IsQuietMode(), false);
  }
  if (result.outcome != kLogonSucceeded) ThrowLogonFailure(result);
  const ServerConnectionParameters& parameters = dataSource.Parameters();
  SaveCLIConfiguration(CLIConfiguration(parameters.m_serverURL.Text(), parameters.m_user.Text(),
                                        parameters.m_sessionToken));
  return true;
}

bool SendLoginRequest(ServerDataSource& dataSource) {
  return HandleLogonResult(TryDefaultLogon(dataSource, kLoginPath, true), dataSource);
}

bool PasswordLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& user,
                   const UTextRange<UTF8>& password, const UTextRange<UTF8>& masthead) {
  if (user.Length() > kMaxUserNameBytes) {
    WriteErrorLine(UTextRange<UTF8>("The User name exceeds the maximum value of 255 bytes."));
    return false;
  }
  ServerDataSource dataSource(MakePasswordConnectionParameters(server, user, password));
  PrepareServerTrust(dataSource, masthead);
  return SendLoginRequest(dataSource);
}

bool TokenLogin(const UTextRange<UTF8>& server, const UTextRange<UTF8>& token,
                const UTextRange<UTF8>& masthead) {
  ServerDataSource dataSource(MakeTokenConnectionParameters(server, token));
  PrepareServerTrust(dataSource, masthead);
  return SendLoginRequest(dataSource);
}

bool WindowsAuthenticationLogin(const UTextRange<UTF8>& /*server*/,
                                const UTextRange<UTF8>& /*masthead*/) {
  throw ExceptionPL(UTextRange<UTF8>("not built yet"));
}
