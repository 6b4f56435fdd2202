// The TLS set-up of a sender's connections: libcurl's OpenSSL back end hands
// each connection's context to the sender before the handshake, and the
// sender applies its settings to it with this function.
#pragma once

#include <openssl/types.h>

struct HTTPRequestSettings;

// Applies the settings to the context: who decides on the server's chain
// (the own revocation check, the settings' callback, or OpenSSL itself, each
// through one of the certificate verification callbacks), the
// client certificate, additions to the trust store, the lowest protocol
// version (raised to TLS 1.2, or 1.3 when required, but never lowered below
// what the system's OpenSSL configuration set) and the fixed cipher lists.
void SetUpTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);

// The set-up of a TLS proxy's connection: the lowest protocol version and
// the cipher lists as above, nothing of the server's trust. libcurl verifies
// the proxy itself, against the proxy's own name, with the system's CA
// store, whose places (OpenSSL's default file and folder, or SSL_CERT_FILE
// and SSL_CERT_DIR) are added to the context's store here.
void SetUpProxyTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);

// Whom libcurl made a TLS context for, told by the highest protocol version
// libcurl itself writes on every context it makes, after the system's
// OpenSSL configuration has been applied, from CURLOPT_SSLVERSION for the
// server's and CURLOPT_PROXY_SSLVERSION for a TLS proxy's: the sender asks
// for none (0, the highest OpenSSL knows) for the server and TLS 1.3 for the
// proxy; a MaxProtocol of the configuration is overwritten on both. Nothing
// else the configuration sets (options, the lowest version) tells them
// apart, since it sets them on both alike. Any other highest version is no
// one's the sender can name.
enum class TLSContextOwner { kServer, kProxy, kUnknown };
TLSContextOwner TLSContextOwnerOf(SSL_CTX* context);
