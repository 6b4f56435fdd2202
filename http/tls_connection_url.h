// The URL a TLS connection was made for, kept on the connection's context so
// that a certificate check, which sees only the chain, can tell whose chain
// it judges: the request's server's, or a redirect target's.
#pragma once

#include <string>

#include <openssl/types.h>

// Keeps a copy of the URL on the context; it goes with the context.
void KeepTLSConnectionURL(SSL_CTX* context, const std::string& url);

// The URL kept on the context of the connection whose chain the store
// context verifies; empty when none was kept or the store context belongs
// to no TLS connection.
std::string TLSConnectionURL(X509_STORE_CTX* storeContext);
