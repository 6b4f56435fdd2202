// The TLS set-up of a sender's connections: libcurl's OpenSSL back end hands
// each connection's context to the sender before the handshake, and the
// sender applies its settings to it with this function.
#pragma once

#include <openssl/types.h>

struct HTTPRequestSettings;

// Applies the settings to the context: who decides on the server's chain
// (the own revocation check, the settings' callback, or OpenSSL itself), the
// client certificate, additions to the trust store, the minimum protocol
// version (TLS 1.2, or 1.3 when required) and the fixed cipher lists.
void SetUpTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);
