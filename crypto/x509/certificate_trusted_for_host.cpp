#include "crypto/x509/certificate_trusted_for_host.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

#include <openssl/err.h>

#include "crypto/x509/certificate_host_name.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_holders.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace Windows {

namespace {

struct StoreContextFree {
  void operator()(X509_STORE_CTX* context) const noexcept { X509_STORE_CTX_free(context); }
};

}  // namespace

bool IsCertificateTrustedForHost(X509* certificate, STACK_OF(X509) * presented,
                                 const UTextRange<UTF8>& host) {
  if (certificate == nullptr || host.IsEmpty()) return false;
  // The answer is the result; what a failed verification queues is dropped.
  const OpenSSL::ErrorQueueScope scope;
  OpenSSL::X509StorePtr store(X509_STORE_new());
  if (!store) throw NewX509_STORE_Failed();
  if (X509_STORE_set_default_paths(store.Get()) != 1) return false;
  std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
  if (!context) throw X509_STORE_CTX_new_Failed();
  if (X509_STORE_CTX_init(context.get(), store.Get(), certificate, presented) != 1) return false;
  X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
  if (X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1) return false;
  if (!OpenSSL::SetExpectedHost(parameters, host)) return false;
  return X509_verify_cert(context.get()) == 1;
}

}  // namespace Windows
