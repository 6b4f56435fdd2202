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

// The set-up of a TLS proxy's connection: the minimum protocol version and
// the cipher lists as above, nothing of the server's trust. libcurl verifies
// the proxy itself, against the proxy's own name, with the system's CA
// store, whose places (OpenSSL's default file and folder, or SSL_CERT_FILE
// and SSL_CERT_DIR) are added to the context's store here.
void SetUpProxyTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);

// Whether libcurl made the context for the TLS of an HTTPS proxy, as the
// sender configures it for its proxy only: versions TLS 1.2 to TLS 1.3 set
// (CURLOPT_PROXY_SSLVERSION; the server's context gets no range from
// libcurl) and SSL_OP_DONT_INSERT_EMPTY_FRAGMENTS kept
// (CURLSSLOPT_ALLOW_BEAST in CURLOPT_PROXY_SSL_OPTIONS; libcurl leaves it
// out of the server's).
bool IsProxyTLSContext(SSL_CTX* context);
