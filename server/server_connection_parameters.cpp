/*
 * Builds and copies the record that says how to log in to a server. The public constructors, the
 * copy constructor aside, delegate to one private constructor for the server URL, session token
 * and trust base, then set in their bodies whatever their kind of login adds. Members left alone
 * keep the defaults of their declarations. ServerDataSource works on its own copy and chooses
 * request settings and headers by which of these members are set.
 */
#include "server/server_connection_parameters.h"

#include <utility>

// The unnamed int only tells this constructor from the public one with the same first three
// parameters; its value is ignored. Both owned arguments are copied rather than adopted, so the
// objects passed in end with the call, and a null trust base stays null.
ServerConnectionParameters::ServerConnectionParameters(const UTextRange<UTF8>& serverURL,
                                                       SessionTokenPtr sessionToken,
                                                       FileLocationPtr trustLocationBase, int)
    : m_serverURL(serverURL),
      m_sessionToken(CopySessionToken(sessionToken)),
      m_trustLocationBase(trustLocationBase == nullptr
                              ? nullptr
                              : std::make_unique<FileLocation>(*trustLocationBase)) {}

// The pointers are taken by value and must be moved on, since a unique_ptr cannot be copied.
ServerConnectionParameters::ServerConnectionParameters(const UTextRange<UTF8>& serverURL,
                                                       const UTextRange<UTF8>& user,
                                                       const UTextRange<UTF8>& password,
                                                       SessionTokenPtr sessionToken,
                                                       FileLocationPtr trustLocationBase)
    : ServerConnectionParameters(serverURL, std::move(sessionToken), std::move(trustLocationBase), 0) {
  m_user = user;
  m_password = password;
}

ServerConnectionParameters::ServerConnectionParameters(const UTextRange<UTF8>& serverURL,
                                                       const UTextRange<UTF8>& user,
                                                       const ServicePrincipalName& principal,
                                                       SessionTokenPtr sessionToken,
                                                       FileLocationPtr trustLocationBase)
    : ServerConnectionParameters(serverURL, std::move(sessionToken), std::move(trustLocationBase), 0) {
  // Beside a principal name the user is not sent as a Basic login: RequestSettings fills in
  // credentials only when m_principalName is null.
  m_user = user;
  m_principalName = std::make_unique<ServicePrincipalName>(principal);
}

ServerConnectionParameters::ServerConnectionParameters(const UTextRange<UTF8>& serverURL,
                                                       const BearerToken& bearerToken,
                                                       SessionTokenPtr sessionToken,
                                                       FileLocationPtr trustLocationBase)
    : ServerConnectionParameters(serverURL, std::move(sessionToken), std::move(trustLocationBase), 0) {
  // A non-null bearer token also keeps RequestSettings from following redirects.
  m_bearerToken = std::make_unique<BearerToken>(bearerToken);
}

// Sets no login of its own; with a null session token as well, RequestSettings lets redirects be
// followed.
ServerConnectionParameters::ServerConnectionParameters(const UTextRange<UTF8>& serverURL,
                                                       SessionTokenPtr sessionToken,
                                                       FileLocationPtr trustLocationBase)
    : ServerConnectionParameters(serverURL, std::move(sessionToken), std::move(trustLocationBase), 0) {}

ServerConnectionParameters::ServerConnectionParameters(const UTextRange<UTF8>& serverURL,
                                                       bool windowsAuthentication,
                                                       SessionTokenPtr sessionToken,
                                                       FileLocationPtr trustLocationBase)
    : ServerConnectionParameters(serverURL, std::move(sessionToken), std::move(trustLocationBase), 0) {
  // When true, BaseRequestHeaders adds "PrincipalName: get".
  m_windowsAuthentication = windowsAuthentication;
}

// Written out because the unique_ptr members rule out a generated copy. A new member must be added
// here too, or copies silently fall back to its default: without the m_compression line, a copy of
// a record with true would hold false.
ServerConnectionParameters::ServerConnectionParameters(const ServerConnectionParameters& other)
    : m_serverURL(other.m_serverURL),
      m_user(other.m_user),
      m_password(other.m_password),
      m_sessionToken(CopySessionToken(other.m_sessionToken)),
      m_sessionMaxAge(other.m_sessionMaxAge),
      m_trustLocationBase(other.m_trustLocationBase == nullptr
                              ? nullptr
                              : std::make_unique<FileLocation>(*other.m_trustLocationBase)),
      m_compression(other.m_compression),
      m_principalName(other.m_principalName == nullptr
                          ? nullptr
                          : std::make_unique<ServicePrincipalName>(*other.m_principalName)),
      m_windowsAuthentication(other.m_windowsAuthentication),
      m_proxy(other.m_proxy),
      m_clientCertificate(other.m_clientCertificate),
      m_clientKey(other.m_clientKey),
      m_extraChainCertificate(other.m_extraChainCertificate),
      m_extraTrustedCertificate(other.m_extraTrustedCertificate),
      m_customTrustCertificate(other.m_customTrustCertificate),
      m_bearerToken(other.m_bearerToken == nullptr
                        ? nullptr
                        : std::make_unique<BearerToken>(*other.m_bearerToken)),
      m_mutualTLS(other.m_mutualTLS) {}

// The certificates and the key must outlive the record and its copies, which hold no reference to
// them.
ServerConnectionParameters::~ServerConnectionParameters() = default;
