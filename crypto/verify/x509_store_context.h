// X509StoreContext: one chain verification of one certificate against a
// trust store (X509_verify_cert), with the system's issuer check installed
// on the store.
#pragma once

#include <openssl/x509_vfy.h>

class X509StoreContext {
 public:
  // Makes the context, installs SiteCertificate::CheckIssuedWithEquivalentNames
  // as the store's issuer check (it stays for every later verification over
  // the store) and initialises the context for the certificate with the
  // untrusted certificates (may be null). Throws X509_STORE_CTX_new_Failed
  // and X509_STORE_CTX_init_Failed.
  X509StoreContext(X509_STORE* store, X509* certificate, STACK_OF(X509) * untrusted);
  ~X509StoreContext();
  X509StoreContext(const X509StoreContext&) = delete;
  X509StoreContext& operator=(const X509StoreContext&) = delete;

  // Verifies the chain; a failure throws X509VerifyError<N> or
  // X509VerifyGenericError with OpenSSL's verification error code.
  void Verify();

  // The OpenSSL context, for further settings and the verified chain.
  X509_STORE_CTX* Get() const noexcept { return context_; }

 private:
  X509_STORE_CTX* context_;
};
