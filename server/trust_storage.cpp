#include "server/trust_storage.h"

#include <string>

#include "base/files/directory_creation.h"
#include "base/files/file_writer.h"
#include "base/files/whole_file_writing.h"
#include "crypto/x509/x509_certificate.h"
#include "server/server_data_source.h"
#include "server/temporary_file.h"

namespace {

// The trust directory, made for the owner alone when missing.
FileLocation EnsureTrustLocation(const ServerDataSource& dataSource) {
  FileLocation directory = dataSource.TrustLocation();
  WindowsPlatform::CreateDirectoryTree(directory, SecurityAttributesRef::OwnerOnly());
  return directory;
}

const std::uint8_t* BytesOf(const char* text) noexcept {
  return reinterpret_cast<const std::uint8_t*>(text);
}

}  // namespace

void StoreTrustedCertificate(X509* certificate, const ServerDataSource& dataSource) {
  EnsureTrustLocation(dataSource);
  const std::string pem = OpenSSL::X509ToPEM(certificate);
  WindowsPlatform::WriteWholeFile(UTextRange<UTF8>(std::string_view(pem)),
                                  dataSource.CustomCertificateLocation());
}

void StoreTrustedMasthead(const UTextRange<UTF8>& text, const ServerDataSource& dataSource,
                          bool useTemporaryFile) {
  const FileLocation directory = EnsureTrustLocation(dataSource);
  if (!useTemporaryFile) {
    WindowsPlatform::WriteWholeFile(text, dataSource.MastheadLocation());
    return;
  }
  TemporaryFile file(directory, UTextRange<UTF8>("quillon"));
  FileWriter writer(file.Path(), 0);
  writer.Write(BytesOf(text.begin()), BytesOf(text.end()));
  file.Commit(dataSource.MastheadLocation());
}
