/*
 * Stores a server's certificate or masthead in its trust directory, which each function creates
 * first because the write needs it to exist. The data source supplies the paths.
 */
#include "server/trust_storage.h"

#include <string>

#include "base/files/directory_creation.h"
#include "base/files/whole_file_writing.h"
#include "crypto/x509/x509_certificate.h"
#include "server/server_data_source.h"

namespace {

// The trust directory, made for the owner alone when missing.
void EnsureTrustLocation(const ServerDataSource& dataSource) {
  WindowsPlatform::CreateDirectoryTree(dataSource.TrustLocation(),
                                       SecurityAttributesRef::OwnerOnly());
}

}  // namespace

void StoreTrustedCertificate(X509* certificate, const ServerDataSource& dataSource) {
  EnsureTrustLocation(dataSource);
  // The PEM text is complete before the file is touched, so a certificate that cannot be converted
  // leaves the stored one unchanged.
  const std::string pem = OpenSSL::X509ToPEM(certificate);
  WindowsPlatform::WriteWholeFile(UTextRange<UTF8>(std::string_view(pem)),
                                  dataSource.CustomCertificateLocation());
}

void StoreTrustedMasthead(const UTextRange<UTF8>& text, const ServerDataSource& dataSource,
                          bool /*useTemporaryFile*/) {
  EnsureTrustLocation(dataSource);
  WindowsPlatform::WriteWholeFile(text, dataSource.MastheadLocation());
}
