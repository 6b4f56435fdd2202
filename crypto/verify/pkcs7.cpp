/*
 * Gives the signature verifier checked access to PKCS#7 structures: wrong content and failed
 * signatures become exceptions, while a signer that does not match a certificate is only a false
 * result.
 */
#include "crypto/verify/pkcs7.h"

#include <openssl/objects.h>
#include <openssl/x509.h>

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {

PKCS7_SIGNED* SignedDataOf(const PKCS7* pkcs7) {
  // The type is tested before d.sign is read, since d is a union whose members share storage.
  if (pkcs7 == nullptr || OBJ_obj2nid(pkcs7->type) != NID_pkcs7_signed ||
      pkcs7->d.sign == nullptr) {
    throw WrongPKCS7Type();
  }
  return pkcs7->d.sign;
}

bool IssuerAndSerialMatch(const PKCS7_SIGNER_INFO* signer, const X509* certificate) {
  if (signer == nullptr || certificate == nullptr) return false;
  const PKCS7_ISSUER_AND_SERIAL* issuerAndSerial = signer->issuer_and_serial;
  if (issuerAndSerial == nullptr || issuerAndSerial->issuer == nullptr ||
      issuerAndSerial->serial == nullptr) {
    return false;
  }
  const X509_NAME* issuer = X509_get_issuer_name(certificate);
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  // Both comparison functions give 0 for equality. Serial and issuer must both agree, as a serial
  // number is unique only within one issuer.
  return issuer != nullptr && serial != nullptr &&
         ASN1_INTEGER_cmp(issuerAndSerial->serial, serial) == 0 &&
         X509_NAME_cmp(issuerAndSerial->issuer, issuer) == 0;
}

int VerifyPKCS7Signature(BIO* data, PKCS7* pkcs7, PKCS7_SIGNER_INFO* signer, X509* certificate) {
  const int result = PKCS7_signatureVerify(data, pkcs7, signer, certificate);
  // Failure can be 0 or negative, so a bare zero test would pass -1 as success.
  if (result <= 0) throw PKCS7SignatureVerifyFailed();
  return result;
}

std::pair<const std::uint8_t*, const std::uint8_t*> StringBytes(const ASN1_STRING* string) {
  const std::uint8_t* data = ASN1_STRING_get0_data(string);
  return {data, data + ASN1_STRING_length(string)};
}

}  // namespace OpenSSL
