/*
 * Tells OpenSSL's chain verification whether to go on after a reported result: 1 accepts it, 0
 * lets the failure stand.
 */
#include "crypto/verify/masthead_verify_callback.h"

#include "crypto/x509/private_extensions.h"
#include "crypto/openssl/openssl_error_queue.h"

int MastheadVerifyCallback(int ok, X509_STORE_CTX* context) {
  const OpenSSL::ErrorQueueScope scope;
  if (ok != 0) return 1;
  const int error = X509_STORE_CTX_get_error(context);
  if (error == X509_V_ERR_CERT_NOT_YET_VALID) return 1;
  if (error == X509_V_ERR_CERT_HAS_EXPIRED) {
    // No exception may pass through OpenSSL's C code, so a throw here ends in the final return.
    try {
      if (OpenSSL::ClientCertificateVersion(X509_STORE_CTX_get_current_cert(context)) <= 0) return 1;
    } catch (...) {
      // The extension cannot be made known to OpenSSL: the expiry stands.
    }
  }
  return 0;
}
