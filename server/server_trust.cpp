#include "server/server_trust.h"

#include <openssl/x509_vfy.h>

#include "base/strings/byte_set.h"
#include "base/log/requirement_failure.h"
#include "crypto/bio.h"
#include "crypto/certificate_trusted_for_host.h"
#include "crypto/x509_certificate.h"
#include "win32/file_attributes.h"
#include "base/strings/file_name.h"
#include "server/server_data_source.h"

namespace {

// The bytes a file name may not hold, made once.
const ByteSet& FileNameCharacters() {
  static const ByteSet set("\"*/:<>?\\|");
  return set;
}

bool Exists(const FileLocation& location) {
  return location.Attributes() != win32::INVALID_FILE_ATTRIBUTES;
}

// Test 1: the stored certificate the operator accepted, compared by key.
bool AcceptedCertificateMatches(X509* leaf, ServerDataSource& dataSource) {
  const FileLocation stored = dataSource.CustomCertificateLocation();
  if (!Exists(stored)) return false;
  OpenSSL::BIOPtr bio;
  OpenSSL::OpenFileBIOForReading(bio, stored);
  OpenSSL::X509Ptr certificate;
  OpenSSL::PEMReadX509(certificate, bio.Get());
  return OpenSSL::SamePublicKey(certificate.Get(), leaf);
}

// Test 2: the stored masthead (or the program directory's) vouches for a
// server signing certificate. Not built yet: never accepts.
bool StoredMastheadVouches(X509*, ServerDataSource&) { return false; }

// Test 4: the parameters' extra trusted certificate. Not built yet: never
// accepts.
bool ExtraTrustedCertificateAccepts(X509*, ServerDataSource&) { return false; }

// Test 5: the server's CustomSSLCertificates directory. Not built yet: never
// accepts.
bool CustomCertificatesAccept(X509_STORE_CTX*, ServerDataSource&) { return false; }

}  // namespace

CopiedUString<UTF8> ReplaceFileNameCharacters(const UTextRange<UTF8>& text, char replacement) {
  CopiedUString<UTF8> result(text);
  const ByteSet& replaced = FileNameCharacters();
  for (char& byte : result) {
    if (replaced.Contains(static_cast<std::uint8_t>(byte))) byte = replacement;
  }
  return result;
}

FileLocation ServerDataSource::TrustLocation() const {
  if (!parameters_.m_trustLocationBase) {
    RaiseRequirementFailure("ServerDataSource", 417, "m_trustLocationBase.IsNotNull()");
  }
  // One directory per server whatever the spelling of its host: ASCII lower
  // case, and an empty host is no name at all (it would be the data
  // directory itself).
  CopiedUString<UTF8> host = ServerHost();
  for (char& byte : host) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  if (host.IsEmpty()) throw IllegalFileName();
  const FileName name(ReplaceFileNameCharacters(host.Text(), '_').Text());
  return parameters_.m_trustLocationBase->Join(name.Text());
}

FileLocation ServerDataSource::CustomCertificateLocation() const {
  return TrustLocation().Join(UTextRange<UTF8>("CustomSSLCertificate.crt"));
}

FileLocation ServerDataSource::MastheadLocation() const {
  return TrustLocation().Join(UTextRange<UTF8>("masthead.tkzp"));
}

bool VerifyServerCertificate(X509_STORE_CTX* storeContext, ServerDataSource& dataSource) {
  X509* leaf = X509_STORE_CTX_get0_cert(storeContext);
  if (AcceptedCertificateMatches(leaf, dataSource)) return true;
  if (StoredMastheadVouches(leaf, dataSource)) return true;
  if (Windows::IsCertificateTrustedForHost(leaf, dataSource.ServerHost().Text())) return true;
  if (ExtraTrustedCertificateAccepts(leaf, dataSource)) return true;
  return CustomCertificatesAccept(storeContext, dataSource);
}
