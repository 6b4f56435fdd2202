/*
 * Supplies the free functions that the Holder aliases take as template arguments, and the chaining
 * step of BIOPtr. Each free function ignores null and otherwise calls OpenSSL's matching release.
 */
#include "crypto/openssl/openssl_holders.h"

#include <openssl/bio.h>
#include <openssl/pkcs7.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace OpenSSL {

void FreeX509(X509* certificate) noexcept {
  if (certificate != nullptr) X509_free(certificate);
}
// Releases each certificate as well as the stack, so the stack must own a reference to every
// element.
void FreeX509Stack(STACK_OF(X509) * stack) noexcept {
  if (stack != nullptr) sk_X509_pop_free(stack, X509_free);
}
void FreeBIO(BIO* bio) noexcept {
  if (bio != nullptr) BIO_free(bio);
}
void FreeX509Store(X509_STORE* store) noexcept {
  if (store != nullptr) X509_STORE_free(store);
}
void FreeSSL(SSL* ssl) noexcept {
  if (ssl != nullptr) SSL_free(ssl);
}
void FreeSSLContext(SSL_CTX* context) noexcept {
  if (context != nullptr) SSL_CTX_free(context);
}
void FreeX509CRL(X509_CRL* crl) noexcept {
  if (crl != nullptr) X509_CRL_free(crl);
}
void FreeX509CRLStack(STACK_OF(X509_CRL) * stack) noexcept {
  if (stack != nullptr) sk_X509_CRL_pop_free(stack, X509_CRL_free);
}
void FreeX509Attribute(X509_ATTRIBUTE* attribute) noexcept {
  if (attribute != nullptr) X509_ATTRIBUTE_free(attribute);
}
// Attributes carry no reference count, so one in this stack must not also be held by an
// X509AttributePtr.
void FreeX509AttributeStack(STACK_OF(X509_ATTRIBUTE) * stack) noexcept {
  if (stack != nullptr) sk_X509_ATTRIBUTE_pop_free(stack, X509_ATTRIBUTE_free);
}
void FreeASN1Integer(ASN1_INTEGER* integer) noexcept {
  if (integer != nullptr) ASN1_INTEGER_free(integer);
}
void FreeEVPKey(EVP_PKEY* key) noexcept {
  if (key != nullptr) EVP_PKEY_free(key);
}
void FreeAuthorityKeyId(AUTHORITY_KEYID* keyId) noexcept {
  if (keyId != nullptr) AUTHORITY_KEYID_free(keyId);
}
void FreePKCS7(PKCS7* pkcs7) noexcept {
  if (pkcs7 != nullptr) PKCS7_free(pkcs7);
}

// Pushing A, B and C onto an empty holder gives the chain A, B, C, and Get() still returns A.
void BIOPtr::Push(BIO* bio) noexcept {
  if (IsEmpty()) {
    Reset(bio);
  } else {
    BIO_push(Get(), bio);
  }
}

}  // namespace OpenSSL
