/*
 * Decodes the attribute that ties one signer of a PKCS#7 to another and checks that tie.
 * VerifyMultipleSignatures walks the signer's signed attributes, decodes each matching one into an
 * owned record and hands it to CheckMultipleSignature. That looks for the partner by subject and
 * algorithms, encodes the partner's signed attributes again without their own multiple-signatures
 * attributes, digests them and compares the hexadecimal text with the recorded hash. Malformed
 * input and a failed tie both surface as exceptions from VerifyMultipleSignatures.
 */
#include "crypto/verify/multiple_signatures.h"

#include <algorithm>
#include <vector>

#include "crypto/verify/hash_set.h"
#include "crypto/x509/name_comparison.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/verify/pkcs7.h"
#include "crypto/x509/private_objects.h"
#include "crypto/x509/x509_attribute.h"

namespace OpenSSL {

PKCS7_MULTIPLE_SIGNATURES* NewMultipleSignatures() noexcept {
  return static_cast<PKCS7_MULTIPLE_SIGNATURES*>(OPENSSL_zalloc(sizeof(PKCS7_MULTIPLE_SIGNATURES)));
}

void FreeMultipleSignatures(PKCS7_MULTIPLE_SIGNATURES* record) noexcept { OPENSSL_free(record); }

PKCS7_SIGNED_ATTRS_HASH* NewSignedAttrsHash() noexcept {
  return static_cast<PKCS7_SIGNED_ATTRS_HASH*>(OPENSSL_zalloc(sizeof(PKCS7_SIGNED_ATTRS_HASH)));
}

void FreeSignedAttrsHash(PKCS7_SIGNED_ATTRS_HASH* record) noexcept { OPENSSL_free(record); }

}  // namespace OpenSSL

// Also runs on half-filled records when decoding throws midway: members not yet read are still
// null from the zeroed allocation, and OpenSSL's free functions ignore null.
void MultipleSignaturesRecordDeleter::operator()(PKCS7_MULTIPLE_SIGNATURES* record) const noexcept {
  if (record == nullptr) return;
  if (record->signAttrsHash != nullptr) {
    X509_ALGOR_free(record->signAttrsHash->algID);
    ASN1_OCTET_STRING_free(record->signAttrsHash->hash);
    OpenSSL::FreeSignedAttrsHash(record->signAttrsHash);
  }
  X509_ALGOR_free(record->bodyHashAlg);
  X509_ALGOR_free(record->signAlg);
  OpenSSL::FreeMultipleSignatures(record);
}

MultipleSignaturesRecord NewMultipleSignaturesRecord() {
  MultipleSignaturesRecord record(OpenSSL::NewMultipleSignatures());
  if (!record) throw NewPKCS7MultipleSignaturesAttributeFailed();
  // The holder already owns the outer record, so a failed inner allocation does not leak it.
  record->signAttrsHash = OpenSSL::NewSignedAttrsHash();
  if (record->signAttrsHash == nullptr) throw NewPKCS7MultipleSignaturesAttributeFailed();
  return record;
}

namespace {

[[noreturn]] void Undecodable() { throw DeserializePKCS7MultipleSignaturesAttributeFailed(); }

// Reads a definite-length SEQUENCE header; the cursor moves to its contents,
// and the end of the contents is returned.
const unsigned char* ReadSequenceHeader(const unsigned char*& cursor, const unsigned char* end) {
  long length = 0;
  int tag = 0;
  int tagClass = 0;
  // For the bytes 30 03 02 01 05 the cursor moves by two and length becomes 3. An indefinite
  // length sets bit 0 of the result and an error, such as contents running past the end, sets bit
  // 7, so the exact comparison below refuses both along with primitive encodings.
  const int result = ASN1_get_object(&cursor, &length, &tag, &tagClass, end - cursor);
  if (result != V_ASN1_CONSTRUCTED || tag != V_ASN1_SEQUENCE || tagClass != V_ASN1_UNIVERSAL) {
    Undecodable();
  }
  return cursor + length;
}

// Moves the cursor past the field it read; the caller owns the returned object.
X509_ALGOR* ReadAlgorithm(const unsigned char*& cursor, const unsigned char* end) {
  X509_ALGOR* algorithm = d2i_X509_ALGOR(nullptr, &cursor, end - cursor);
  if (algorithm == nullptr) Undecodable();
  return algorithm;
}

ASN1_OCTET_STRING* ReadOctetString(const unsigned char*& cursor, const unsigned char* end) {
  ASN1_OCTET_STRING* string = d2i_ASN1_OCTET_STRING(nullptr, &cursor, end - cursor);
  if (string == nullptr) Undecodable();
  return string;
}

int AlgorithmNID(const X509_ALGOR* algorithm) {
  return algorithm == nullptr ? NID_undef : OBJ_obj2nid(algorithm->algorithm);
}

// The last candidate that the signer's issuer-and-serial names.
X509* LastNamedCertificate(const PKCS7_SIGNER_INFO* signer, STACK_OF(X509) * candidates) {
  X509* found = nullptr;
  for (int i = 0; i < sk_X509_num(candidates); ++i) {
    X509* candidate = sk_X509_value(candidates, i);
    if (OpenSSL::IssuerAndSerialMatch(signer, candidate)) found = candidate;
  }
  return found;
}

PKCS7_SIGNER_INFO* FindPartner(STACK_OF(PKCS7_SIGNER_INFO) * signers, PKCS7_SIGNER_INFO* signer,
                               const PKCS7_MULTIPLE_SIGNATURES& record,
                               STACK_OF(X509) * candidates) {
  for (int i = 0; i < sk_PKCS7_SIGNER_INFO_num(signers); ++i) {
    PKCS7_SIGNER_INFO* other = sk_PKCS7_SIGNER_INFO_value(signers, i);
    const X509* own = LastNamedCertificate(signer, candidates);
    const X509* theirs = LastNamedCertificate(other, candidates);
    // A signer whose certificate is not among the candidates has no subject to compare, so it can
    // neither have nor be a partner.
    if (own == nullptr || theirs == nullptr) continue;
    // As with a comparison function, 0 means equal names, so a nonzero result rules this signer
    // out.
    if (SiteCertificate::NamesEquivalent(X509_get_subject_name(own),
                                         X509_get_subject_name(theirs)) != 0) {
      continue;
    }
    if (other->digest_alg == nullptr ||
        AlgorithmNID(other->digest_alg) != AlgorithmNID(record.bodyHashAlg)) {
      continue;
    }
    if (other->digest_enc_alg == nullptr ||
        AlgorithmNID(other->digest_enc_alg) != AlgorithmNID(record.signAlg)) {
      continue;
    }
    // The first signer that fits is final: if its attributes then fail the hash check, no later
    // one is tried.
    return other;
  }
  return nullptr;
}

// The DER of the signer's signed attributes without its multiple-signatures
// attributes, as a signature covers them.
std::vector<std::uint8_t> SignedAttributesWithoutMultipleSignatures(
    const PKCS7_SIGNER_INFO* signer) {
  // Filtering works on copies, so the partner's own attribute stack, which its signature covers,
  // stays as it was.
  OpenSSL::X509AttributeStackPtr copies;
  OpenSSL::CreateX509AttributeStack(copies);
  for (int i = 0; i < sk_X509_ATTRIBUTE_num(signer->auth_attr); ++i) {
    const X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(signer->auth_attr, i);
    if (OpenSSL::IsMultipleSignaturesObject(X509_ATTRIBUTE_get0_object(
            const_cast<X509_ATTRIBUTE*>(attribute)))) {
      continue;
    }
    OpenSSL::X509AttributePtr copy;
    OpenSSL::PushX509Attribute(copies, std::move(OpenSSL::DuplicateX509Attribute(copy, attribute)));
  }
  // The encoded size is asked for first to allocate the buffer; the cursor then shows how much was
  // really written, and the resize below cuts the rest.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(OpenSSL::X509AttributeStackWrittenSize(copies.Get())));
  ByteCursor cursor{bytes.data(), bytes.data() + bytes.size()};
  OpenSSL::WriteX509AttributeStack(cursor, copies.Get());
  bytes.resize(static_cast<std::size_t>(cursor.position - bytes.data()));
  return bytes;
}

}  // namespace

MultipleSignaturesRecord& DeserializeMultipleSignatures(MultipleSignaturesRecord& out,
                                                        const ASN1_TYPE* value) {
  // The caller's record is emptied first and filled only after the last check, so a throw leaves
  // it null instead of half decoded.
  out.reset();
  // These types keep an int, nothing or an object pointer in the union, so reading asn1_string
  // from them would misinterpret the member.
  if (value == nullptr || value->type == V_ASN1_BOOLEAN || value->type == V_ASN1_NULL ||
      value->type == V_ASN1_OBJECT || value->value.asn1_string == nullptr) {
    Undecodable();
  }
  const auto [begin, end] = OpenSSL::StringBytes(value->value.asn1_string);
  if (begin == nullptr) Undecodable();
  MultipleSignaturesRecord record = NewMultipleSignaturesRecord();
  const unsigned char* cursor = begin;
  const unsigned char* outerEnd = ReadSequenceHeader(cursor, end);
  record->bodyHashAlg = ReadAlgorithm(cursor, outerEnd);
  record->signAlg = ReadAlgorithm(cursor, outerEnd);
  ASN1_OCTET_STRING* signAttrsHash = ReadOctetString(cursor, outerEnd);
  const auto [innerBegin, innerEnd] = OpenSSL::StringBytes(signAttrsHash);
  const unsigned char* inner = innerBegin;
  // No holder owns signAttrsHash, so it is freed by hand on both paths; the fields already stored
  // in the record are freed by its deleter.
  try {
    if (inner == nullptr) Undecodable();
    const unsigned char* innerContentEnd = ReadSequenceHeader(inner, innerEnd);
    record->signAttrsHash->algID = ReadAlgorithm(inner, innerContentEnd);
    record->signAttrsHash->hash = ReadOctetString(inner, innerContentEnd);
  } catch (...) {
    ASN1_OCTET_STRING_free(signAttrsHash);
    throw;
  }
  ASN1_OCTET_STRING_free(signAttrsHash);
  if (cursor != outerEnd) Undecodable();
  out = std::move(record);
  return out;
}

bool VerifyMultipleSignatures(STACK_OF(PKCS7_SIGNER_INFO) * signers, PKCS7_SIGNER_INFO* signer,
                              const DigestNIDSet& allowedBodyHashes,
                              STACK_OF(X509) * candidates) {
  // A signer without such an attribute passes, and so does one whose attributes all name digests
  // outside the allowed set. The result is never false, since a failed check throws.
  for (int i = 0; i < sk_X509_ATTRIBUTE_num(signer->auth_attr); ++i) {
    X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(signer->auth_attr, i);
    if (!OpenSSL::IsMultipleSignaturesObject(X509_ATTRIBUTE_get0_object(attribute))) continue;
    MultipleSignaturesRecord record;
    // Only the first value of the attribute is read. Decoding comes before the digest filter, so a
    // malformed attribute throws even where a well-formed one would have been ignored.
    DeserializeMultipleSignatures(record, X509_ATTRIBUTE_get0_type(attribute, 0));
    if (allowedBodyHashes.count(AlgorithmNID(record->bodyHashAlg)) == 0) continue;
    if (!CheckMultipleSignature(signers, signer, *record, candidates)) {
      throw VerifyMultiSignaturesFailed();
    }
  }
  return true;
}

bool CheckMultipleSignature(STACK_OF(PKCS7_SIGNER_INFO) * signers, PKCS7_SIGNER_INFO* signer,
                            const PKCS7_MULTIPLE_SIGNATURES& record, STACK_OF(X509) * candidates) {
  const PKCS7_SIGNER_INFO* partner = FindPartner(signers, signer, record, candidates);
  if (partner == nullptr || record.signAttrsHash == nullptr) return false;
  const std::vector<std::uint8_t> attributes = SignedAttributesWithoutMultipleSignatures(partner);

  const int nid = AlgorithmNID(record.signAttrsHash->algID);
  // Without a digest identifier there is nothing to compute, which counts as a mismatch. An
  // identifier that has no supported digest makes Begin throw instead.
  if (nid == NID_undef) return false;
  HashSet digests;
  digests.Assign(DigestNIDSet{nid});
  digests.Begin();
  digests.Receive(attributes.data(), attributes.data() + attributes.size());
  digests.End();
  const std::string hex = digests.Find(nid)->Value().HexText();
  const auto [hashBegin, hashEnd] = OpenSSL::StringBytes(record.signAttrsHash->hash);
  // The recorded hash is compared as text: a SHA-256 digest of 32 bytes gives 64 characters, so a
  // field with the 32 raw bytes is refused by its length. The length test must come first, because
  // std::equal reads as many characters of hex as the field has bytes.
  return hashBegin != nullptr && static_cast<std::size_t>(hashEnd - hashBegin) == hex.size() &&
         std::equal(hashBegin, hashEnd, hex.begin());
}
