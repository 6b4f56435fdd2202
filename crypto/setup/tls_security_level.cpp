/*
 * Finds the security level of the connection being verified, or else of a throwaway client
 * context, and applies a level to a chain check.
 */
#include "crypto/setup/tls_security_level.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "crypto/setup/ssl_connection.h"

namespace OpenSSL {

int TLSSecurityLevel(X509_STORE_CTX* context) {
  const int index = SSL_get_ex_data_X509_STORE_CTX_idx();
  if (context != nullptr && index >= 0) {
    // Null when no connection was attached to this store context.
    if (const auto* connection = static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(context, index))) {
      return SSL_get_security_level(connection);
    }
  }
  return DefaultTLSSecurityLevel();
}

int DefaultTLSSecurityLevel() {
  SSLContextPtr context;
  NewSSLContext(context, TLS_client_method());
  return SSL_CTX_get_security_level(context.Get());
}

void SetChainSecurityLevel(X509_STORE_CTX* context, int level) {
  // The parameters belong to the context, so this must come before verification and nothing is
  // freed.
  X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(context), level);
}

}  // namespace OpenSSL
