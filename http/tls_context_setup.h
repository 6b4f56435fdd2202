// The TLS set-up of a sender's connections: libcurl's OpenSSL back end hands
// each connection's context to the sender before the handshake, and the
// sender applies its settings to it.
#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

struct HTTPRequestSettings;

// Applies the settings to the context: who decides on the server's chain
// (the own revocation check, the settings' callback, or OpenSSL itself), the
// client certificate, additions to the trust store, the minimum protocol
// version (TLS 1.2, or 1.3 when required) and the fixed cipher lists.
void SetUpTLSContext(SSL_CTX* context, const HTTPRequestSettings& settings);

// libcurl's CURLOPT_SSL_CTX_FUNCTION with the sender as data: SetUpTLSContext
// with its settings; 0, or CURLE_FAILED_INIT when anything throws.
CURLcode TLSContextCallback(CURL* easy, void* sslContext, void* sender);
