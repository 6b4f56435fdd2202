// The ASN.1 value types of the private extensions:
//
//   X509Stack             [1] IMPLICIT SET OF Certificate, decoded as a
//                         stack of certificates (CRL supporting certificates)
//   X509_CRL_INFO_LEGACY  the TBSCertList of RFC 5280 section 5.1, with the
//                         received encoding kept (indirect revocation list)
#pragma once

#include <openssl/asn1.h>
#include <openssl/x509.h>

#include "crypto/openssl/openssl_holders.h"

struct X509_CRL_INFO_LEGACY {
  ASN1_INTEGER* version;
  X509_ALGOR* sig_alg;
  X509_NAME* issuer;
  ASN1_TIME* lastUpdate;
  ASN1_TIME* nextUpdate;
  STACK_OF(X509_REVOKED) * revoked;
  STACK_OF(X509_EXTENSION) * extensions;
  ASN1_ENCODING enc;
};

DECLARE_ASN1_ITEM(X509_CRL_INFO_LEGACY)
DECLARE_ASN1_ITEM(X509Stack)

namespace OpenSSL {

// A new empty value (ASN1_item_new); null when out of memory.
X509_CRL_INFO_LEGACY* NewCRLInfoLegacy();
// DER decoding and encoding with the calling convention of d2i and i2d.
X509_CRL_INFO_LEGACY* DecodeCRLInfoLegacy(X509_CRL_INFO_LEGACY** out, const unsigned char** in,
                                          long length);
int EncodeCRLInfoLegacy(const X509_CRL_INFO_LEGACY* value, unsigned char** out);

// [1] IMPLICIT SET OF Certificate to and from a stack of certificates, with
// the calling convention of d2i and i2d.
STACK_OF(X509) * DecodeX509Stack(STACK_OF(X509) * *out, const unsigned char** in, long length);
int EncodeX509Stack(const STACK_OF(X509) * stack, unsigned char** out);

}  // namespace OpenSSL
