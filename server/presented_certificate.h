// The certificate a server presents, for the trust dialogue.
#pragma once

#include <chrono>

#include "base/strings/utext_range.h"
#include "crypto/openssl/openssl_holders.h"
#include "http/server_certificate_fetch.h"
#include "server/server_data_source.h"

// The leaf certificate that the server of the URL presents in a bare TLS
// handshake to its host and port. The connect and the handshake may each
// take up to timeLimit. Throws NoPortError for a URL without a port, the
// errors of GetServerCertificatePEM, and those of reading the PEM text.
OpenSSL::X509Ptr FetchServerCertificate(
    const UTextRange<UTF8>& serverURL,
    std::chrono::microseconds timeLimit = kCertificateFetchTimeLimit);

// The certificate the trust dialogue asks about: the one the server
// presented on the login's own connection (the data source's latest
// handshake, through the proxy the request took); without one, when no
// proxy may stand between, FetchServerCertificate's, whose errors
// propagate; else null: behind a proxy no other route is taken.
OpenSSL::X509Ptr PresentedCertificate(const ServerDataSource& dataSource,
                                      std::chrono::microseconds timeLimit);

// The TLS security level the certificate PresentedCertificate gives was
// judged at: that of the login's handshake when the data source kept one,
// else the level a new client context gets (the bare handshake's).
int PresentedSecurityLevel(const ServerDataSource& dataSource);
