// The TLS set-up of a sender's connections: libcurl's OpenSSL back end hands
// each connection's context to the sender before the handshake, and the
// sender applies its settings to it with this function.
#pragma once

#include <openssl/types.h>

struct HTTPRequestSettings;

// Applies the settings to the context: who decides on the server's chain
// (the own revocation check, the settings' callback, or OpenSSL itself, each
// through one of the certificate verification callbacks), the
// client certificate, additions to the trust store, the minimum protocol
// version (TLS 1.2, or 1.3 when required) and the fixed cipher lists.
void SetUpTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);

// The set-up of a TLS proxy's connection: the minimum protocol version and
// the cipher lists as above, nothing of the server's trust. libcurl verifies
// the proxy itself, against the proxy's own name, with the system's CA
// store, whose places (OpenSSL's default file and folder, or SSL_CERT_FILE
// and SSL_CERT_DIR) are added to the context's store here.
void SetUpProxyTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);

// Whom libcurl made a TLS context for. The sender gives libcurl options that
// apply to a TLS proxy's connection only, and none of their like for the
// server's: versions TLS 1.2 to TLS 1.3 (CURLOPT_PROXY_SSLVERSION) and
// CURLSSLOPT_ALLOW_BEAST (CURLOPT_PROXY_SSL_OPTIONS), which keeps
// SSL_OP_DONT_INSERT_EMPTY_FRAGMENTS. libcurl 7.88 sets each context's
// highest version itself, none (0) for the server's, and leaves that option
// out unless asked. So a context with the whole range and the option is the
// proxy's, one with neither the highest version nor the option the
// server's, and any other mixture is no one's the sender can name.
enum class TLSContextOwner { kServer, kProxy, kUnknown };
TLSContextOwner TLSContextOwnerOf(SSL_CTX* context);
