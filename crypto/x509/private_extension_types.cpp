/*
 * Defines the ASN.1 templates for two extension values and wraps OpenSSL's generic item functions
 * in typed ones. The templates drive allocation, freeing, decoding and encoding alike, so a change
 * to a field belongs in both the struct and its template.
 */
#include "crypto/x509/private_extension_types.h"

#include <openssl/asn1t.h>

// The entries stand in the order of the encoding. The enc member keeps the bytes as received, and
// encoding writes those back while it is not marked modified, so changing a field alone does not
// change the output.
ASN1_SEQUENCE_enc(X509_CRL_INFO_LEGACY, enc, 0) = {
    ASN1_OPT(X509_CRL_INFO_LEGACY, version, ASN1_INTEGER),
    ASN1_SIMPLE(X509_CRL_INFO_LEGACY, sig_alg, X509_ALGOR),
    ASN1_SIMPLE(X509_CRL_INFO_LEGACY, issuer, X509_NAME),
    ASN1_SIMPLE(X509_CRL_INFO_LEGACY, lastUpdate, ASN1_TIME),
    ASN1_OPT(X509_CRL_INFO_LEGACY, nextUpdate, ASN1_TIME),
    ASN1_SEQUENCE_OF_OPT(X509_CRL_INFO_LEGACY, revoked, X509_REVOKED),
    ASN1_EXP_SEQUENCE_OF_OPT(X509_CRL_INFO_LEGACY, extensions, X509_EXTENSION, 0),
} ASN1_SEQUENCE_END_enc(X509_CRL_INFO_LEGACY, X509_CRL_INFO_LEGACY)

ASN1_ITEM_TEMPLATE(X509Stack) =
    ASN1_EX_TEMPLATE_TYPE(ASN1_TFLG_SET_OF | ASN1_TFLG_IMPLICIT, 1, X509_stack, X509)
ASN1_ITEM_TEMPLATE_END(X509Stack)

namespace OpenSSL {

X509_CRL_INFO_LEGACY* NewCRLInfoLegacy() {
  return reinterpret_cast<X509_CRL_INFO_LEGACY*>(ASN1_item_new(ASN1_ITEM_rptr(X509_CRL_INFO_LEGACY)));
}

// Freeing through the template releases the fields along with the struct.
void FreeCRLInfoLegacy(X509_CRL_INFO_LEGACY* value) noexcept {
  if (value != nullptr) {
    ASN1_item_free(reinterpret_cast<ASN1_VALUE*>(value), ASN1_ITEM_rptr(X509_CRL_INFO_LEGACY));
  }
}

X509_CRL_INFO_LEGACY* DecodeCRLInfoLegacy(X509_CRL_INFO_LEGACY** out, const unsigned char** in,
                                          long length) {
  return reinterpret_cast<X509_CRL_INFO_LEGACY*>(ASN1_item_d2i(
      reinterpret_cast<ASN1_VALUE**>(out), in, length, ASN1_ITEM_rptr(X509_CRL_INFO_LEGACY)));
}

int EncodeCRLInfoLegacy(const X509_CRL_INFO_LEGACY* value, unsigned char** out) {
  return ASN1_item_i2d(reinterpret_cast<const ASN1_VALUE*>(value), out,
                       ASN1_ITEM_rptr(X509_CRL_INFO_LEGACY));
}

// The implicit tag replaces that of the SET, so the encoding starts with byte 0xA1 instead of
// 0x31.
STACK_OF(X509) * DecodeX509Stack(STACK_OF(X509) * *out, const unsigned char** in, long length) {
  return reinterpret_cast<STACK_OF(X509)*>(
      ASN1_item_d2i(reinterpret_cast<ASN1_VALUE**>(out), in, length, ASN1_ITEM_rptr(X509Stack)));
}

// DER sorts the members of a SET OF by their encodings, so the order of the stack may not survive
// encoding.
int EncodeX509Stack(const STACK_OF(X509) * stack, unsigned char** out) {
  return ASN1_item_i2d(reinterpret_cast<const ASN1_VALUE*>(stack), out, ASN1_ITEM_rptr(X509Stack));
}

}  // namespace OpenSSL
