// Owning holders of OpenSSL objects: one pointer each, null meaning empty,
// freed by the destructor with the matching free function. Moving a holder
// hands the pointer over and leaves the source empty; Release hands it to
// the caller. Operations that create an object take the holder to fill by
// reference, so nothing leaks when a later step throws.
#pragma once

#include <openssl/types.h>
#include <openssl/x509.h>

struct X509_CRL_INFO_LEGACY;

namespace OpenSSL {

void FreeX509(X509* certificate) noexcept;
void FreeX509Stack(STACK_OF(X509) * stack) noexcept;
void FreeBIO(BIO* bio) noexcept;
void FreeX509Store(X509_STORE* store) noexcept;
void FreeSSL(SSL* ssl) noexcept;
void FreeSSLContext(SSL_CTX* context) noexcept;
void FreeX509CRL(X509_CRL* crl) noexcept;
void FreeX509CRLStack(STACK_OF(X509_CRL) * stack) noexcept;
void FreeX509Attribute(X509_ATTRIBUTE* attribute) noexcept;
void FreeX509AttributeStack(STACK_OF(X509_ATTRIBUTE) * stack) noexcept;
void FreeASN1Integer(ASN1_INTEGER* integer) noexcept;
void FreeEVPKey(EVP_PKEY* key) noexcept;
void FreeAuthorityKeyId(AUTHORITY_KEYID* keyId) noexcept;
void FreePKCS7(PKCS7* pkcs7) noexcept;
// Defined with its type (private_extension_types.h).
void FreeCRLInfoLegacy(X509_CRL_INFO_LEGACY* value) noexcept;

template <class T, void (*Free)(T*) noexcept>
class Holder {
 public:
  Holder() noexcept = default;
  explicit Holder(T* pointer) noexcept : pointer_(pointer) {}
  Holder(Holder&& other) noexcept : pointer_(other.Release()) {}
  Holder& operator=(Holder&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() { Reset(); }

  T* Get() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }
  bool IsEmpty() const noexcept { return pointer_ == nullptr; }

  // Frees what is held, then holds the pointer.
  void Reset(T* pointer = nullptr) noexcept {
    T* old = pointer_;
    pointer_ = pointer;
    if (old != nullptr) Free(old);
  }
  // Hands the pointer to the caller; the holder is left empty.
  T* Release() noexcept {
    T* pointer = pointer_;
    pointer_ = nullptr;
    return pointer;
  }

 private:
  T* pointer_ = nullptr;
};

using X509Ptr = Holder<X509, &FreeX509>;
using X509StackPtr = Holder<STACK_OF(X509), &FreeX509Stack>;
using X509StorePtr = Holder<X509_STORE, &FreeX509Store>;
using SSLPtr = Holder<SSL, &FreeSSL>;
using SSLContextPtr = Holder<SSL_CTX, &FreeSSLContext>;
using X509CRLPtr = Holder<X509_CRL, &FreeX509CRL>;
using X509CRLStackPtr = Holder<STACK_OF(X509_CRL), &FreeX509CRLStack>;
using X509AttributePtr = Holder<X509_ATTRIBUTE, &FreeX509Attribute>;
using X509AttributeStackPtr = Holder<STACK_OF(X509_ATTRIBUTE), &FreeX509AttributeStack>;
using ASN1IntegerPtr = Holder<ASN1_INTEGER, &FreeASN1Integer>;
using EVPKeyPtr = Holder<EVP_PKEY, &FreeEVPKey>;
using AuthorityKeyIdPtr = Holder<AUTHORITY_KEYID, &FreeAuthorityKeyId>;
using PKCS7Ptr = Holder<PKCS7, &FreePKCS7>;
using CRLInfoLegacyPtr = Holder<X509_CRL_INFO_LEGACY, &FreeCRLInfoLegacy>;

// One BIO, or the head of a chain. The holder frees only the BIO it holds;
// a chain built with Push is freed with FreeBIOChain (bio.h).
class BIOPtr : public Holder<BIO, &FreeBIO> {
 public:
  using Holder::Holder;
  // Appends the BIO behind the last BIO of the held chain (BIO_push); from
  // then on the chain owns it. An empty holder takes it as its head.
  void Push(BIO* bio) noexcept;
};

}  // namespace OpenSSL
