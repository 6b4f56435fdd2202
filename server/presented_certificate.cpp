/*
 * Takes the server's certificate from the data source when it holds one, and opens a connection of
 * its own only when it holds none and no proxy may stand between. The security level is chosen by
 * the same test, so both answers speak of the same handshake.
 */
#include "server/presented_certificate.h"

#include <string>

#include <openssl/x509.h>

#include "crypto/setup/tls_security_level.h"
#include "crypto/x509/x509_certificate.h"
#include "http/proxy_in_use.h"
#include "url/url_info.h"

OpenSSL::X509Ptr FetchServerCertificate(const UTextRange<UTF8>& serverURL,
                                        std::chrono::microseconds timeLimit) {
  const URLInfo url(serverURL);
  const std::uint32_t port = url.Port();
  const std::string pem =
      GetServerCertificatePEM(url.Host(), static_cast<int>(port & 0xFFFF), timeLimit);
  return OpenSSL::X509FromPEM(UTextRange<UTF8>(std::string_view(pem)));
}

OpenSSL::X509Ptr PresentedCertificate(const ServerDataSource& dataSource,
                                      std::chrono::microseconds timeLimit) {
  if (X509* presented = dataSource.PresentedCertificate()) {
    // The returned holder gives up one reference when it is destroyed, so it needs one of its own
    // beside the data source's.
    X509_up_ref(presented);
    return OpenSSL::X509Ptr(presented);
  }
  const ServerConnectionParameters& parameters = dataSource.Parameters();
  if (MayGoThroughProxy(parameters.m_serverURL.Text(), !parameters.m_proxy.IsEmpty())) {
    return OpenSSL::X509Ptr();
  }
  return FetchServerCertificate(parameters.m_serverURL.Text(), timeLimit);
}

int PresentedSecurityLevel(const ServerDataSource& dataSource) {
  if (dataSource.PresentedCertificate() != nullptr) return dataSource.PresentedSecurityLevel();
  return OpenSSL::DefaultTLSSecurityLevel();
}
