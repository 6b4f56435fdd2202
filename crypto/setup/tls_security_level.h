// The TLS security level (OpenSSL's SSL_get_security_level) that a check of
// a server's chain applies, so that the program's own chain checks refuse
// the weak keys and signature digests libssl's check refuses.
#pragma once

#include <openssl/types.h>

namespace OpenSSL {

// The security level of the TLS connection whose handshake the store
// context verifies (the SSL libssl puts on the context it hands a verify
// callback); for a context of no connection, DefaultTLSSecurityLevel().
// Throws OpenSSLError when a context for the default cannot be made.
int TLSSecurityLevel(X509_STORE_CTX* context);

// The level a new TLS client context of the default library context gets:
// the configuration's, else OpenSSL's built-in default (2 on Debian).
int DefaultTLSSecurityLevel();

// Sets the level on a store context of the program's own: a chain whose
// keys or signature digests the level forbids then fails to verify
// (X509_V_ERR_EE_KEY_TOO_SMALL, X509_V_ERR_CA_KEY_TOO_SMALL,
// X509_V_ERR_CA_MD_TOO_WEAK), as in libssl's check.
void SetChainSecurityLevel(X509_STORE_CTX* context, int level);

}  // namespace OpenSSL
