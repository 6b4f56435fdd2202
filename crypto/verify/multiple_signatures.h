// The multiple-signatures signed attribute (the idea of RFC 5752): a signer
// names the other signer it belongs with and a hash of that signer's signed
// attributes, so that removing or exchanging one of two signatures makes the
// other fail. The attribute's first value is, in DER:
//
//   SEQUENCE {
//     bodyHashAlg    AlgorithmIdentifier   the partner's digest algorithm
//     signAlg        AlgorithmIdentifier   the partner's signature algorithm
//     signAttrsHash  OCTET STRING containing the DER of
//                    SEQUENCE { algID AlgorithmIdentifier,
//                               hash  OCTET STRING }
//   }
//
// where hash holds the lower-case hexadecimal text of the digest of the
// partner's signed attributes (without its multiple-signatures attributes),
// encoded as a signature covers them. Nothing may follow signAttrsHash.
#pragma once

#include <memory>

#include <openssl/pkcs7.h>

#include "crypto/x509/hash_algorithm_names.h"

// The decoded attribute value. The records are plain allocations: freeing
// one releases the record alone, so their owner releases the members first.
struct PKCS7_SIGNED_ATTRS_HASH {
  X509_ALGOR* algID;
  ASN1_OCTET_STRING* hash;
};
struct PKCS7_MULTIPLE_SIGNATURES {
  X509_ALGOR* bodyHashAlg;
  X509_ALGOR* signAlg;
  PKCS7_SIGNED_ATTRS_HASH* signAttrsHash;
};

namespace OpenSSL {

// Zero-filled records, or null when out of memory; the frees ignore null.
PKCS7_MULTIPLE_SIGNATURES* NewMultipleSignatures() noexcept;
void FreeMultipleSignatures(PKCS7_MULTIPLE_SIGNATURES* record) noexcept;
PKCS7_SIGNED_ATTRS_HASH* NewSignedAttrsHash() noexcept;
void FreeSignedAttrsHash(PKCS7_SIGNED_ATTRS_HASH* record) noexcept;

}  // namespace OpenSSL

// Both levels of a decoded value with their members, freed together.
struct MultipleSignaturesRecordDeleter {
  void operator()(PKCS7_MULTIPLE_SIGNATURES* record) const noexcept;
};
using MultipleSignaturesRecord =
    std::unique_ptr<PKCS7_MULTIPLE_SIGNATURES, MultipleSignaturesRecordDeleter>;

// Both levels, zero-filled. Throws NewPKCS7MultipleSignaturesAttributeFailed.
MultipleSignaturesRecord NewMultipleSignaturesRecord();

// Decodes an attribute value. An absent value, one that carries no encoded
// bytes (BOOLEAN, NULL, an object identifier), an indefinite length, a
// malformed field or a byte after signAttrsHash throws
// DeserializePKCS7MultipleSignaturesAttributeFailed.
MultipleSignaturesRecord& DeserializeMultipleSignatures(MultipleSignaturesRecord& out,
                                                        const ASN1_TYPE* value);

// Checks every multiple-signatures attribute of the signer whose
// bodyHashAlg is among the allowed digests (others are ignored) and returns
// true; an attribute that names no matching partner among the signers
// throws VerifyMultiSignaturesFailed. The candidates are the PKCS#7's
// certificates. The attribute is recognised by its object identifier.
bool VerifyMultipleSignatures(STACK_OF(PKCS7_SIGNER_INFO) * signers, PKCS7_SIGNER_INFO* signer,
                              const DigestNIDSet& allowedBodyHashes,
                              STACK_OF(X509) * candidates);

// Whether a signer among the signers is the attribute's partner (same
// subject as the signer by the system's name comparison, the named digest
// and signature algorithms) and the hash of its signed attributes matches.
bool CheckMultipleSignature(STACK_OF(PKCS7_SIGNER_INFO) * signers, PKCS7_SIGNER_INFO* signer,
                            const PKCS7_MULTIPLE_SIGNATURES& record, STACK_OF(X509) * candidates);
