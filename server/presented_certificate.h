// The certificate a server presents, fetched for the trust dialogue.
#pragma once

#include <chrono>

#include "base/strings/utext_range.h"
#include "crypto/openssl/openssl_holders.h"
#include "http/server_certificate_fetch.h"

// The leaf certificate that the server of the URL presents in a bare TLS
// handshake to its host and port. The connect and the handshake may each
// take up to timeLimit. Throws NoPortError for a URL without a port, the
// errors of GetServerCertificatePEM, and those of reading the PEM text.
OpenSSL::X509Ptr FetchServerCertificate(
    const UTextRange<UTF8>& serverURL,
    std::chrono::microseconds timeLimit = kCertificateFetchTimeLimit);
