// X.509 certificates: making, copying, encoding and inspecting them.
// Failures throw the classes of openssl_errors.h; the name readers and
// SamePublicKey never throw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <openssl/x509.h>

#include "base/strings/utext_range.h"
#include "crypto/openssl/openssl_holders.h"
#include "base/files/file_location.h"

namespace OpenSSL {

// Decodes DER (d2i_X509); an empty or reversed range decodes as length 0.
// Throws CreateX509Failed.
X509Ptr& X509FromDER(X509Ptr& out, const std::uint8_t* begin, const std::uint8_t* end);

// A copy (X509_dup); a null certificate gives an empty holder. Throws
// DuplicateX509_Failed.
X509Ptr& DuplicateX509(X509Ptr& out, const X509* certificate);

// The first PEM certificate read from the BIO. Throws PEMReadX509Failed.
X509Ptr& PEMReadX509(X509Ptr& out, BIO* bio);

// Writes the certificate as PEM. Throws PEMWriteX509Failed.
void PEMWriteX509(BIO* bio, X509* certificate);

// The DER encoding: a buffer of exactly its length and the end of what was
// written.
struct DERBytes {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::uint8_t* end = nullptr;
  const std::uint8_t* begin() const noexcept { return bytes.get(); }
};
DERBytes X509ToDER(X509* certificate);

// The first PEM certificate of the text. Throws OpenSSLNotInitialized,
// NewBIOFailed and PEMReadX509Failed.
X509Ptr X509FromPEM(const UTextRange<UTF8>& pem);

// The certificate as PEM text. Throws OpenSSLNotInitialized and the BIO and
// PEM write failures.
std::string X509ToPEM(X509* certificate);

// The first PEM certificate of the file. Throws OpenSSLNotInitialized,
// BIO_read_filenameFailed and PEMReadX509Failed.
X509Ptr& ReadPEMCertificateFile(X509Ptr& out, const FileLocation& file);

// The value bytes of the first subject entry with NID 13 (commonName) or 17
// (organizationName), exactly as encoded whatever the string type; empty
// when the certificate is null or has none.
UTextRange<UTF8> SubjectCommonName(const X509* certificate);
UTextRange<UTF8> SubjectOrganization(const X509* certificate);
// The value bytes of one name entry, whatever the string type. Valid while
// the entry lives.
UTextRange<UTF8> NameEntryValue(const X509_NAME_ENTRY* entry);
// The value bytes of the first entry of the name with the NID; empty when
// the name is null or has none. Valid while the name lives.
UTextRange<UTF8> NameEntryText(const X509_NAME* name, int nid);

// The serial number as a 32-bit signed integer; -1 when it does not fit in
// 32 bits. Throws SerialNumberFailed when there is none.
std::int32_t SerialNumber(const X509* certificate);

// Replaces the issuer name by a copy of the name. Throws
// SetX509IssuerName_Failed.
void SetIssuerName(X509* certificate, const X509_NAME* name);

// Whether both certificates have public keys with the same DER encoding
// (algorithm, parameters and key bits); false when either is null or has
// no key.
bool SamePublicKey(const X509* a, const X509* b);

// A new reference to the certificate's public key; empty when it has none.
EVPKeyPtr& PublicKeyOf(EVPKeyPtr& out, X509* certificate);

// Makes OpenSSL decode and cache the certificate's extensions; null does
// nothing.
void CacheX509Extensions(X509* certificate);

}  // namespace OpenSSL
