// The TLS context and connection objects of a bare TLS handshake, made into
// their owning holders (openssl_holders.h).
#pragma once

#include <openssl/ssl.h>

#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

// SSL_CTX_new with the method into context (what it held is freed first).
// Throws OpenSSLError when OpenSSL cannot make it.
void NewSSLContext(SSLContextPtr& context, const SSL_METHOD* method);

// SSL_new over the context. Throws SSL_new_Failed, leaving nothing to free.
SSLPtr NewSSL(SSL_CTX* context);

// SSL_set_fd with the socket; returns its result, or throws
// SSL_set_fd_Failed when that is 0.
int SetSSLSocket(SSL* connection, int socket);

}  // namespace OpenSSL
