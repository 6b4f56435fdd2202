// What the openssl tool cannot make, built in the tests from the test PKI:
// a detached signature of two signers carrying multiple-signatures
// attributes (good, or with the partner removed, exchanged, hashed raw, a
// trailing field, or a SHA-512 bodyHashAlg), certificates and revocation
// lists with added extensions, and the test PKI's keys, lists and
// signatures read from their files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>

#include "crypto/openssl/openssl_holders.h"
#include "test_pki.h"

namespace test_signing {

using Bytes = std::vector<std::uint8_t>;

inline OpenSSL::EVPKeyPtr Key(const std::string& name) {
  test_pki::SetUpWithoutFips();
  OpenSSL::BIOPtr bio(BIO_new_file(test_pki::Path("keys/" + name + ".key").c_str(), "r"));
  return OpenSSL::EVPKeyPtr(PEM_read_bio_PrivateKey(bio.Get(), nullptr, nullptr, nullptr));
}

inline OpenSSL::X509CRLPtr CRL(const std::string& relative) {
  test_pki::SetUpWithoutFips();
  OpenSSL::BIOPtr bio(BIO_new_file(test_pki::Path(relative).c_str(), "r"));
  return OpenSSL::X509CRLPtr(PEM_read_bio_X509_CRL(bio.Get(), nullptr, nullptr, nullptr));
}

inline OpenSSL::PKCS7Ptr DER(const Bytes& der) {
  const unsigned char* cursor = der.data();
  return OpenSSL::PKCS7Ptr(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
}

inline OpenSSL::PKCS7Ptr Signature(const std::string& relative) {
  test_pki::SetUpWithoutFips();
  const std::string der = test_pki::ReadFile(test_pki::Path(relative));
  return DER(Bytes(der.begin(), der.end()));
}

inline Bytes EncodePKCS7(PKCS7* pkcs7) {
  Bytes der(static_cast<std::size_t>(i2d_PKCS7(pkcs7, nullptr)));
  unsigned char* cursor = der.data();
  i2d_PKCS7(pkcs7, &cursor);
  return der;
}

// DER of one element: tag, definite length, contents.
inline Bytes Element(std::uint8_t tag, const Bytes& contents) {
  Bytes out{tag};
  const std::size_t n = contents.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (n < 0x100) {
    out.insert(out.end(), {0x81, static_cast<std::uint8_t>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  }
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

inline Bytes AlgorithmDER(const X509_ALGOR* algorithm) {
  Bytes der(static_cast<std::size_t>(i2d_X509_ALGOR(algorithm, nullptr)));
  unsigned char* cursor = der.data();
  i2d_X509_ALGOR(algorithm, &cursor);
  return der;
}

inline Bytes DigestAlgorithmDER(int nid) {
  X509_ALGOR* algorithm = X509_ALGOR_new();
  X509_ALGOR_set_md(algorithm, EVP_get_digestbynid(nid));
  Bytes der = AlgorithmDER(algorithm);
  X509_ALGOR_free(algorithm);
  return der;
}

inline Bytes Digest(const EVP_MD* md, const Bytes& data) {
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, md, nullptr);
  digest.resize(length);
  return digest;
}

inline std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

inline int MultipleSignaturesNID() { return OBJ_txt2nid("1.2.840.113549.1.9.16.2.28"); }

// The signed attributes without multiple-signatures attributes, as the
// signature covers them.
inline Bytes SignedAttributesDER(const PKCS7_SIGNER_INFO* signer) {
  STACK_OF(X509_ATTRIBUTE)* copies = sk_X509_ATTRIBUTE_new_null();
  for (int i = 0; i < sk_X509_ATTRIBUTE_num(signer->auth_attr); ++i) {
    X509_ATTRIBUTE* attribute = sk_X509_ATTRIBUTE_value(signer->auth_attr, i);
    if (OBJ_obj2nid(X509_ATTRIBUTE_get0_object(attribute)) == MultipleSignaturesNID()) continue;
    sk_X509_ATTRIBUTE_push(copies, X509_ATTRIBUTE_dup(attribute));
  }
  const ASN1_ITEM* item = ASN1_ITEM_rptr(PKCS7_ATTR_SIGN);
  Bytes der(static_cast<std::size_t>(ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(copies), nullptr, item)));
  unsigned char* cursor = der.data();
  ASN1_item_i2d(reinterpret_cast<ASN1_VALUE*>(copies), &cursor, item);
  sk_X509_ATTRIBUTE_pop_free(copies, X509_ATTRIBUTE_free);
  return der;
}

enum class Partner { Good, Removed, Exchanged, RawHash, TrailingField, BodySHA512 };

// The attribute value of a signer about its partner, hashed with SHA-256.
inline Bytes AttributeValue(const PKCS7_SIGNER_INFO* partner, bool rawHash, bool trailingField,
                            bool bodySHA512) {
  const Bytes digest = Digest(EVP_sha256(), SignedAttributesDER(partner));
  const Bytes hash = rawHash ? digest : [&] {
    const std::string hex = Hex(digest);
    return Bytes(hex.begin(), hex.end());
  }();
  Bytes inner = DigestAlgorithmDER(NID_sha256);
  const Bytes octets = Element(V_ASN1_OCTET_STRING, hash);
  inner.insert(inner.end(), octets.begin(), octets.end());
  Bytes contents = bodySHA512 ? DigestAlgorithmDER(NID_sha512) : AlgorithmDER(partner->digest_alg);
  const Bytes signAlg = AlgorithmDER(partner->digest_enc_alg);
  contents.insert(contents.end(), signAlg.begin(), signAlg.end());
  const Bytes signAttrsHash = Element(V_ASN1_OCTET_STRING, Element(0x30, inner));
  contents.insert(contents.end(), signAttrsHash.begin(), signAttrsHash.end());
  if (trailingField) {
    const Bytes cert = Element(0x30, Element(V_ASN1_OCTET_STRING, Bytes(32, 0xAB)));
    contents.insert(contents.end(), cert.begin(), cert.end());
  }
  return Element(0x30, contents);
}

inline void AddAttribute(PKCS7_SIGNER_INFO* signer, const Bytes& value) {
  ASN1_STRING* sequence = ASN1_STRING_new();
  ASN1_STRING_set(sequence, value.data(), static_cast<int>(value.size()));
  PKCS7_add_signed_attribute(signer, MultipleSignaturesNID(), V_ASN1_SEQUENCE, sequence);
}

inline PKCS7_SIGNER_INFO* AddSigner(PKCS7* pkcs7, const std::string& name, const EVP_MD* md,
                                    const std::string& content) {
  const OpenSSL::X509Ptr certificate = test_pki::Certificate(name + ".pem");
  const OpenSSL::EVPKeyPtr key = Key(name);
  PKCS7_add_certificate(pkcs7, certificate.Get());
  PKCS7_SIGNER_INFO* signer = PKCS7_add_signature(pkcs7, certificate.Get(), key.Get(), md);
  PKCS7_add_signed_attribute(signer, NID_pkcs9_contentType, V_ASN1_OBJECT,
                             OBJ_nid2obj(NID_pkcs7_data));
  const Bytes digest = Digest(md, Bytes(content.begin(), content.end()));
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(octets, digest.data(), static_cast<int>(digest.size()));
  PKCS7_add_signed_attribute(signer, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, octets);
  return signer;
}

// A detached signature of the content by the SHA-256 and SHA-384 action-site
// signers, each naming the other in a multiple-signatures attribute, with
// the registrars among its certificates. The fault of `partner` is in the
// SHA-256 signer's attribute or its partner.
inline OpenSSL::PKCS7Ptr SignedPair(const std::string& content, Partner partner) {
  OpenSSL::PKCS7Ptr pkcs7(PKCS7_new());
  PKCS7_set_type(pkcs7.Get(), NID_pkcs7_signed);
  PKCS7_content_new(pkcs7.Get(), NID_pkcs7_data);
  PKCS7_set_detached(pkcs7.Get(), 1);
  PKCS7_SIGNER_INFO* a = AddSigner(pkcs7.Get(), "site-action-sha256", EVP_sha256(), content);
  PKCS7_SIGNER_INFO* b = AddSigner(pkcs7.Get(), "site-action-sha384", EVP_sha384(), content);
  for (const char* registrar : {"registrar-action-sha256.pem", "registrar-action-sha384.pem"}) {
    PKCS7_add_certificate(pkcs7.Get(), test_pki::Certificate(registrar).Get());
  }
  const Bytes aboutB = AttributeValue(b, partner == Partner::RawHash,
                                      partner == Partner::TrailingField,
                                      partner == Partner::BodySHA512);
  const Bytes aboutA = AttributeValue(a, false, false, false);
  AddAttribute(a, aboutB);
  AddAttribute(b, aboutA);
  if (partner == Partner::Exchanged) PKCS7_add0_attrib_signing_time(b, nullptr);
  PKCS7_SIGNER_INFO_sign(a);
  PKCS7_SIGNER_INFO_sign(b);
  if (partner == Partner::Removed) {
    PKCS7_SIGNER_INFO_free(sk_PKCS7_SIGNER_INFO_delete(PKCS7_get_signer_info(pkcs7.Get()), 1));
  }
  return DER(EncodePKCS7(pkcs7.Get()));
}

// A copy of the certificate with one more extension of the identifier,
// appended after the ones it has; the signature is not renewed.
inline OpenSSL::X509Ptr WithExtension(const X509* certificate, const char* identifier,
                                      const Bytes& value) {
  OpenSSL::X509Ptr copy(X509_dup(certificate));
  ASN1_OBJECT* object = OBJ_txt2obj(identifier, 1);
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(octets, value.data(), static_cast<int>(value.size()));
  X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, 0, octets);
  X509_add_ext(copy.Get(), extension, -1);
  i2d_re_X509_tbs(copy.Get(), nullptr);  // the encoding kept from decoding is stale now
  X509_EXTENSION_free(extension);
  ASN1_OCTET_STRING_free(octets);
  ASN1_OBJECT_free(object);
  return copy;
}

// The same for a revocation list, optionally critical and re-signed.
inline OpenSSL::X509CRLPtr WithExtension(const X509_CRL* list, const char* identifier,
                                         const Bytes& value, bool critical = false,
                                         EVP_PKEY* signingKey = nullptr) {
  OpenSSL::X509CRLPtr copy(X509_CRL_dup(list));
  ASN1_OBJECT* object = OBJ_txt2obj(identifier, 1);
  ASN1_OCTET_STRING* octets = ASN1_OCTET_STRING_new();
  ASN1_OCTET_STRING_set(octets, value.data(), static_cast<int>(value.size()));
  X509_EXTENSION* extension = X509_EXTENSION_create_by_OBJ(nullptr, object, critical ? 1 : 0, octets);
  X509_CRL_add_ext(copy.Get(), extension, -1);
  i2d_re_X509_CRL_tbs(copy.Get(), nullptr);  // the encoding kept from decoding is stale now
  X509_EXTENSION_free(extension);
  ASN1_OCTET_STRING_free(octets);
  ASN1_OBJECT_free(object);
  if (signingKey != nullptr) X509_CRL_sign(copy.Get(), signingKey, EVP_sha256());
  return copy;
}

}  // namespace test_signing
