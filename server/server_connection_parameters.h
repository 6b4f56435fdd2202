// ServerConnectionParameters: which server to talk to and how to
// authenticate there. The record owns its session token, trust base,
// principal name and bearer token; the five OpenSSL pointers are borrowed
// (a copy copies them, nobody frees them through the record).
#pragma once

#include <cstdint>
#include <memory>

#include <openssl/types.h>

#include "base/strings/copied_ustring.h"
#include "base/files/file_location.h"
#include "server/bearer_token.h"
#include "server/service_principal_name.h"
#include "server/session_token.h"

using FileLocationPtr = std::unique_ptr<FileLocation>;

struct ServerConnectionParameters {
  // User and password logins, and the request command.
  ServerConnectionParameters(const UTextRange<UTF8>& serverURL, const UTextRange<UTF8>& user,
                             const UTextRange<UTF8>& password, SessionTokenPtr sessionToken,
                             FileLocationPtr trustLocationBase);
  // The Kerberos step of a Windows login.
  ServerConnectionParameters(const UTextRange<UTF8>& serverURL, const UTextRange<UTF8>& user,
                             const ServicePrincipalName& principal, SessionTokenPtr sessionToken,
                             FileLocationPtr trustLocationBase);
  // Bearer-token logins.
  ServerConnectionParameters(const UTextRange<UTF8>& serverURL, const BearerToken& bearerToken,
                             SessionTokenPtr sessionToken, FileLocationPtr trustLocationBase);
  // Locating the trust files of a server.
  ServerConnectionParameters(const UTextRange<UTF8>& serverURL, SessionTokenPtr sessionToken,
                             FileLocationPtr trustLocationBase);
  // The first step of a Windows login.
  ServerConnectionParameters(const UTextRange<UTF8>& serverURL, bool windowsAuthentication,
                             SessionTokenPtr sessionToken, FileLocationPtr trustLocationBase);
  // Deep copies of the owned members; the OpenSSL pointers as they are.
  ServerConnectionParameters(const ServerConnectionParameters& other);
  ServerConnectionParameters& operator=(const ServerConnectionParameters&) = delete;
  ~ServerConnectionParameters();

  CopiedUString<UTF8> m_serverURL;  // normalised: https, port 52311 unless given
  CopiedUString<UTF8> m_user;
  CopiedUString<UTF8> m_password;
  SessionTokenPtr m_sessionToken;  // sent in the "SessionToken" header
  std::int64_t m_sessionMaxAge = 0;
  FileLocationPtr m_trustLocationBase;  // below it, one trust directory per server
  bool m_compression = false;           // "deflate" bodies instead of "identity"
  std::unique_ptr<ServicePrincipalName> m_principalName;
  bool m_windowsAuthentication = false;  // asks the server for its principal name
  CopiedUString<UTF8> m_proxy;
  X509* m_clientCertificate = nullptr;
  EVP_PKEY* m_clientKey = nullptr;
  X509* m_extraChainCertificate = nullptr;
  X509* m_extraTrustedCertificate = nullptr;
  X509* m_customTrustCertificate = nullptr;
  std::unique_ptr<BearerToken> m_bearerToken;
  bool m_mutualTLS = false;

 private:
  ServerConnectionParameters(const UTextRange<UTF8>& serverURL, SessionTokenPtr sessionToken,
                             FileLocationPtr trustLocationBase, int);
};
