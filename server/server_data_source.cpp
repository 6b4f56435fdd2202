#include "server/server_data_source.h"

#include <openssl/x509.h>

#include "base/registry/configuration_value.h"
#include "base/registry/registry_hive_check.h"
#include "crypto/setup/tls_security_level.h"
#include "http/tls_connection_url.h"
#include "http/url_origin.h"
#include "server/server_trust.h"
#include "url/ascii_host_name.h"
#include "win32/registry_read_batch.h"

namespace {

// Whether the chain comes from the server the parameters name: the URL its
// connection was made for has the server URL's scheme, host and port, as
// libcurl's own parser reads both. A redirect's target elsewhere has not.
bool FromNamedServer(X509_STORE_CTX* storeContext, const ServerConnectionParameters& parameters) {
  try {
    const CopiedUString<UTF8> server = URLWithASCIIHost(parameters.m_serverURL.Text());
    const std::string origin = URLOrigin(std::string(server.begin(), server.end()));
    return !origin.empty() && URLOrigin(TLSConnectionURL(storeContext)) == origin;
  } catch (...) {
    return false;
  }
}

bool CheckServerCertificate(X509_STORE_CTX* storeContext, void* object) {
  auto& dataSource = *static_cast<ServerDataSource*>(object);
  // Kept before the judgement, when it is the named server's own: the trust
  // dialogue asks about this one, never about a redirect target's, and
  // judges an offered masthead as this handshake would.
  const bool named = FromNamedServer(storeContext, dataSource.Parameters());
  if (named) {
    dataSource.KeepPresentedCertificate(X509_STORE_CTX_get0_cert(storeContext),
                                        OpenSSL::TLSSecurityLevel(storeContext));
  }
  dataSource.KeepJudgedConnection(named, TLSConnectionURL(storeContext));
  return VerifyServerCertificate(storeContext, dataSource.Parameters());
}

}  // namespace

ServerDataSource::ServerDataSource(const ServerConnectionParameters& parameters)
    : ServerDataSource(parameters, win32::RegistryReadBatch()) {}

ServerDataSource::ServerDataSource(const ServerConnectionParameters& parameters,
                                   const win32::RegistryReadBatch& /*configuration*/)
    : parameters_(parameters), settings_(RequestSettings()), sender_(*settings_), receiver_(&sender_) {
  // Before any request: the trust kept for the server must be the user's.
  RequireOwnTrustPlaces(parameters_);
}

ServerDataSource::~ServerDataSource() = default;

std::unique_ptr<HTTPRequestSettings> ServerDataSource::RequestSettings() {
  // The three time-outs come from one view of the configuration values, of
  // a machine hive that reads whole: never the defaults in its place.
  const win32::RegistryReadBatch configuration;
  RequireReadableRegistryHive(win32::HKEY_LOCAL_MACHINE);
  auto settings = std::make_unique<HTTPRequestSettings>();
  const ServerConnectionParameters& p = parameters_;
  // The user of a Kerberos login is only the name its session is kept
  // under: its requests carry the Kerberos token, never the user as a
  // Basic login with an empty password.
  if (!p.m_user.IsEmpty() && p.m_principalName == nullptr) {
    settings->m_credentials.m_user = p.m_user;
    settings->m_credentials.m_password = p.m_password;
  }
  if (p.m_extraTrustedCertificate != nullptr && p.m_clientCertificate != nullptr &&
      p.m_clientKey != nullptr && p.m_extraChainCertificate != nullptr) {
    settings->m_extraTrustedCertificate = p.m_extraTrustedCertificate;
    settings->m_clientCertificate = p.m_clientCertificate;
    settings->m_clientKey = p.m_clientKey;
    settings->m_extraChainCertificate = p.m_extraChainCertificate;
    settings->m_verifyPeer = true;
  }
  const std::uint32_t idleSeconds =
      ConfigurationNumber(2, "VOQData", "Comm", "TimeoutSeconds", 600).value;
  const std::uint32_t connectSeconds =
      ConfigurationNumber(2, "VOQData", "Comm", "ConnectTimeoutSeconds",
                          static_cast<std::uint32_t>(settings->m_connectTimeout / 1000000))
          .value;
  settings->m_keepProxyConnection = true;
  settings->m_proxy = p.m_proxy;
  settings->m_verifyHost = false;
  settings->m_verifyCallback = &CheckServerCertificate;
  settings->m_verifyContext = this;
  settings->m_idleTimeout = static_cast<std::int64_t>(static_cast<std::uint64_t>(idleSeconds) * 1000000);
  settings->m_connectTimeout =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(connectSeconds) * 1000000);
  settings->m_requireTLS13 = false;
  // A redirect would carry the session token or the credentials along, also
  // to another host or to plain http: the caller gets the 3xx instead.
  settings->m_followRedirects = p.m_sessionToken == nullptr && p.m_user.IsEmpty() &&
                                p.m_bearerToken == nullptr && p.m_principalName == nullptr;
  // What a request that may be redirected carries is no secret, and the
  // first step of a Windows login asks the server it lands on, wherever that
  // is, for its principal: its headers go along as they always have.
  settings->m_headersCrossOrigins = settings->m_followRedirects;
  return settings;
}

void ServerDataSource::KeepPresentedCertificate(X509* certificate, int securityLevel) {
  if (certificate != nullptr) X509_up_ref(certificate);
  presented_.Reset(certificate);
  presentedLevel_ = securityLevel;
}

void ServerDataSource::KeepJudgedConnection(bool namedServer, const std::string& url) {
  judgedElsewhere_ = !namedServer;
  judgedURL_ = url;
}

CopiedUString<UTF8> ServerDataSource::ServerHost() const { return ServerHostOf(parameters_); }

FileLocation ServerDataSource::TrustLocation() const { return ServerTrustLocation(parameters_); }

FileLocation ServerDataSource::CustomCertificateLocation() const {
  return ServerCustomCertificateLocation(parameters_);
}

FileLocation ServerDataSource::MastheadLocation() const { return ServerMastheadLocation(parameters_); }
