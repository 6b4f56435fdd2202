/*
 * Wraps OpenSSL's certificate calls so that results land in owning holders and most failures
 * become exceptions. Conversions between PEM and certificates run over a BIO, after a check that
 * OpenSSL has been set up, while DER goes directly through memory. The name readers return views
 * into the certificate instead of copies. The functions that fill a holder by decoding or copying
 * replace its content only after success, so a throw leaves the old certificate in place.
 */
#include "crypto/x509/x509_certificate.h"

#include <climits>
#include <cstring>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "base/pipeline/string_receiver.h"
#include "crypto/openssl/bio.h"
#include "crypto/openssl/crypto_setup_state.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace OpenSSL {

UTextRange<UTF8> NameEntryValue(const X509_NAME_ENTRY* entry) {
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
  if (value == nullptr) return UTextRange<UTF8>();
  const char* data = reinterpret_cast<const char*>(ASN1_STRING_get0_data(value));
  // The end comes from the stored length, not from a terminator, so a zero octet inside the value
  // does not cut it short.
  return UTextRange<UTF8>(data, data + ASN1_STRING_length(value));
}

X509Ptr& X509FromDER(X509Ptr& out, const std::uint8_t* begin, const std::uint8_t* end) {
  const long length = begin < end ? static_cast<long>(end - begin) : 0;
  // d2i_X509 advances the pointer it is given, hence the separate variable.
  const unsigned char* p = begin;
  X509* certificate = d2i_X509(nullptr, &p, length);
  if (certificate == nullptr) throw CreateX509Failed();
  out.Reset(certificate);
  return out;
}

X509Ptr& DuplicateX509(X509Ptr& out, const X509* certificate) {
  if (certificate == nullptr) {
    out.Reset();
    return out;
  }
  X509* copy = X509_dup(certificate);
  if (copy == nullptr) throw DuplicateX509_Failed();
  out.Reset(copy);
  return out;
}

X509Ptr& PEMReadX509(X509Ptr& out, BIO* bio) {
  X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  if (certificate == nullptr) throw PEMReadX509Failed();
  out.Reset(certificate);
  return out;
}

void PEMWriteX509(BIO* bio, X509* certificate) {
  if (PEM_write_bio_X509(bio, certificate) == 0) throw PEMWriteX509Failed();
}

// The first call measures, the second writes and leaves p just past the last octet, which becomes
// the end. Failure to measure does not throw: the result then has null for both begin and end, and
// callers must check for that.
DERBytes X509ToDER(X509* certificate) {
  DERBytes der;
  const int length = i2d_X509(certificate, nullptr);
  if (length <= 0) return der;
  der.bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(length));
  unsigned char* p = der.bytes.get();
  i2d_X509(certificate, &p);
  der.end = p;
  return der;
}

X509Ptr X509FromPEM(const UTextRange<UTF8>& pem) {
  RequireOpenSSLInitialized();
  BIOPtr bio;
  NewMemoryBIO(bio, reinterpret_cast<const std::uint8_t*>(pem.begin()),
               reinterpret_cast<const std::uint8_t*>(pem.end()));
  X509Ptr certificate;
  PEMReadX509(certificate, bio.Get());
  return certificate;
}

std::string X509ToPEM(X509* certificate) {
  RequireOpenSSLInitialized();
  std::string pem;
  // The string, the receiver and the BIO are declared in this order so that they are destroyed in
  // reverse, and none outlives what it writes to.
  StringReceiver receiver(&pem);
  BIOPtr bio;
  NewWritingBIO(bio, receiver);
  PEMWriteX509(bio.Get(), certificate);
  return pem;
}

X509Ptr& ReadPEMCertificateFile(X509Ptr& out, const FileLocation& file) {
  RequireOpenSSLInitialized();
  BIOPtr bio;
  OpenFileBIOForReading(bio, file);
  return PEMReadX509(out, bio.Get());
}

UTextRange<UTF8> NameEntryText(const X509_NAME* name, int nid) {
  if (name == nullptr) return UTextRange<UTF8>();
  // Starting at -1 includes entry 0 in the search; further entries with the same NID are ignored.
  const int index = X509_NAME_get_index_by_NID(name, nid, -1);
  if (index < 0) return UTextRange<UTF8>();
  return NameEntryValue(X509_NAME_get_entry(name, index));
}

UTextRange<UTF8> SubjectCommonName(const X509* certificate) {
  if (certificate == nullptr) return UTextRange<UTF8>();
  return NameEntryText(X509_get_subject_name(certificate), NID_commonName);
}

UTextRange<UTF8> SubjectOrganization(const X509* certificate) {
  if (certificate == nullptr) return UTextRange<UTF8>();
  return NameEntryText(X509_get_subject_name(certificate), NID_organizationName);
}

std::int32_t SerialNumber(const X509* certificate) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  if (serial == nullptr) throw SerialNumberFailed();
  // The original reads the serial as a 32-bit long: a value that does not
  // fit gives -1 there, and so it does here.
  std::int64_t value = 0;
  // This catches values beyond 64 bits, the next line those beyond 32: 2147483647 is returned as
  // it is, 2147483648 gives -1. A serial number that really is -1 looks the same to the caller.
  if (ASN1_INTEGER_get_int64(&value, serial) != 1) return -1;
  if (value < INT32_MIN || value > INT32_MAX) return -1;
  return static_cast<std::int32_t>(value);
}

// The signature is not renewed, so after a change of name it no longer covers the certificate's
// content.
void SetIssuerName(X509* certificate, const X509_NAME* name) {
  if (X509_set_issuer_name(certificate, name) == 0) throw SetX509IssuerName_Failed();
}

bool SamePublicKey(const X509* a, const X509* b) {
  if (a == nullptr || b == nullptr) return false;
  X509_PUBKEY* aKey = X509_get_X509_PUBKEY(a);
  X509_PUBKEY* bKey = X509_get_X509_PUBKEY(b);
  if (aKey == nullptr || bKey == nullptr) return false;
  const int length = i2d_X509_PUBKEY(aKey, nullptr);
  if (length <= 0 || length != i2d_X509_PUBKEY(bKey, nullptr)) return false;
  const auto size = static_cast<std::size_t>(length);
  const auto buffer = std::make_unique<unsigned char[]>(2 * size);
  unsigned char* p = buffer.get();
  // The first call moves p to the second half of the buffer, where the other key lands. With 294
  // octets per key, the buffer has 588 and the second key starts at offset 294.
  if (i2d_X509_PUBKEY(aKey, &p) != length || i2d_X509_PUBKEY(bKey, &p) != length) return false;
  return std::memcmp(buffer.get(), buffer.get() + size, size) == 0;
}

EVPKeyPtr& PublicKeyOf(EVPKeyPtr& out, X509* certificate) {
  const ErrorQueueScope scope;  // a key that does not decode is none
  // Unlike the decoders above, a failure here empties the holder instead of throwing. The
  // reference is the holder's own, so the key may outlive the certificate.
  out.Reset(X509_get_pubkey(certificate));
  return out;
}

void CacheX509Extensions(X509* certificate) {
  const ErrorQueueScope scope;  // extensions that do not decode mark the certificate
  // With the purpose -1, OpenSSL only decodes and caches the extensions and checks no purpose, so
  // the result says nothing worth keeping.
  if (certificate != nullptr) X509_check_purpose(certificate, -1, 0);
}

}  // namespace OpenSSL
