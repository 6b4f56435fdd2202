// PKCS#7 helpers of the signature verifier: the signed-data check, the
// signer-to-certificate match and the signature check of one signer.
#pragma once

#include <cstdint>
#include <utility>

#include <openssl/pkcs7.h>

namespace OpenSSL {

// The signed-data content of the object. Throws WrongPKCS7Type when it is
// not signed data (NID 22) or has no content.
PKCS7_SIGNED* SignedDataOf(const PKCS7* pkcs7);

// Whether the signer's issuer-and-serial names the certificate: both are
// present, the serial numbers are equal and the issuer names equal by
// X509_NAME_cmp.
bool IssuerAndSerialMatch(const PKCS7_SIGNER_INFO* signer, const X509* certificate);

// PKCS7_signatureVerify of the signer with the digest BIO chain that the
// signed content went through; returns its result. Throws
// PKCS7SignatureVerifyFailed for 0 or less.
int VerifyPKCS7Signature(BIO* data, PKCS7* pkcs7, PKCS7_SIGNER_INFO* signer, X509* certificate);

// The bytes of an ASN.1 string.
std::pair<const std::uint8_t*, const std::uint8_t*> StringBytes(const ASN1_STRING* string);

}  // namespace OpenSSL
