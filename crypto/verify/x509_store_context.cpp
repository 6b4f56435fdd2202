#include "crypto/verify/x509_store_context.h"

#include "crypto/verify/issuer_check.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/verify/x509_verify_errors.h"
#include "crypto/openssl/openssl_error_queue.h"

X509StoreContext::X509StoreContext(X509_STORE* store, X509* certificate,
                                   STACK_OF(X509) * untrusted)
    : context_(X509_STORE_CTX_new()) {
  if (context_ == nullptr) throw X509_STORE_CTX_new_Failed();
  X509_STORE_set_check_issued(store, &SiteCertificate::CheckIssuedWithEquivalentNames);
  if (X509_STORE_CTX_init(context_, store, certificate, untrusted) == 0) {
    X509_STORE_CTX_free(context_);
    throw X509_STORE_CTX_init_Failed();
  }
}

X509StoreContext::~X509StoreContext() { X509_STORE_CTX_free(context_); }

// A failure is reported by its verification error; what OpenSSL queued on
// the way (a failed signature check) is dropped.
void X509StoreContext::Verify() {
  const OpenSSL::ErrorQueueScope scope;
  if (X509_verify_cert(context_) > 0) return;
  ThrowX509VerifyError(X509_STORE_CTX_get_error(context_));
}
