#include "server/presented_certificate.h"

#include <string>

#include "crypto/x509/x509_certificate.h"
#include "url/url_info.h"

OpenSSL::X509Ptr FetchServerCertificate(const UTextRange<UTF8>& serverURL,
                                        std::chrono::microseconds timeLimit) {
  const URLInfo url(serverURL);
  const std::uint32_t port = url.Port();
  const std::string pem =
      GetServerCertificatePEM(url.Host(), static_cast<int>(port & 0xFFFF), timeLimit);
  return OpenSSL::X509FromPEM(UTextRange<UTF8>(std::string_view(pem)));
}
