// The login exchange: one GET of the login resource with the data source's
// credentials, its answer turned into an outcome and a message.
#pragma once

#include <cstdint>
#include <memory>

#include "base/strings/copied_ustring.h"
#include "server/authorization_value.h"
#include "server/server_data_source.h"
#include "server/service_principal_name.h"

// The outcome codes of a login attempt.
using LogonOutcome = std::int32_t;
enum : LogonOutcome {
  kLogonSucceeded = 0,
  kLogonPasswordChangeRequired = 1,
  kLogonUserUpgradeRequired = 2,
  kLogonMissingPermission = 3,
  kLogonMissingRole = 4,
  kLogonFailed = 5,
  kLogonCertificateNotTrusted = 6,
  kLogonTooManyAttempts = 7,
  kLogonConsolePermissionRequired = 8,
  kLogonLumivuePermissionRequired = 9,
  kLogonAPIPermissionRequired = 10,
  kLogonVarrowPermissionRequired = 11,
  kLogonLocalUserRequired = 12,
  kLogonLocalOperatorsDisabled = 13,
  kLogonLocalOperatorsSettingCorrupted = 14,
  kLogonInvalidClientCertificate = 15,
};

struct LogonResult {
  // The outcome, empty texts, no challenge, no principal.
  explicit LogonResult(LogonOutcome outcome = kLogonFailed) noexcept : outcome(outcome) {}
  LogonResult(const LogonResult& other);
  LogonResult& operator=(const LogonResult& other);

  LogonOutcome outcome;
  CopiedUString<UTF8> message;  // for the user; empty on success
  CopiedUString<UTF8> body;     // the answer's body, empty when none was read
  AuthorizationValue challenge;  // the server's "WWW-Authenticate: Kerberos ..." answer
  std::unique_ptr<ServicePrincipalName> principal;  // from the "PrincipalName" header
  // The numeric address of the server that answered; empty when no answer
  // was read, or when it came after a redirect (HTTPRequestSender::
  // ConnectedAddress).
  CopiedUString<UTF8> connectedAddress;
};

// GETs the path (every caller passes "/api/login") below the data source's
// server URL, with its API request headers (or only its base headers), an
// "Authorization" header for the credentials or the data source's bearer
// token, and the user and password in the request settings. A 200 answer
// stores the "SessionToken" (Base64), its "SessionTokenMaxAge" and a "User"
// (when the data source has none, or replaceUser) in the data source. Never
// throws for anything that happens once the URL is composed.
LogonResult TryLogon(ServerDataSource& dataSource, const UTextRange<UTF8>& path,
                     const AuthorizationValue* credentials, bool withDatabaseVersion,
                     bool replaceUser);
// TryLogon without credentials, the user kept.
LogonResult TryDefaultLogon(ServerDataSource& dataSource, const UTextRange<UTF8>& path,
                            bool withDatabaseVersion);
