/*
 * Turns the null or zero results of OpenSSL's TLS set-up calls into exceptions.
 */
#include "crypto/setup/ssl_connection.h"

#include <openssl/ssl.h>

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {

void NewSSLContext(SSLContextPtr& context, const SSL_METHOD* method) {
  // The holder is reset before the test, so a throw leaves it empty, its former context gone.
  context.Reset(SSL_CTX_new(method));
  if (context.IsEmpty()) throw OpenSSLError();
}

SSLPtr NewSSL(SSL_CTX* context) {
  SSLPtr connection(SSL_new(context));
  if (connection.IsEmpty()) throw SSL_new_Failed();
  return connection;
}

int SetSSLSocket(SSL* connection, int socket) {
  const int result = SSL_set_fd(connection, socket);
  if (result == 0) throw SSL_set_fd_Failed();
  return result;
}

}  // namespace OpenSSL
