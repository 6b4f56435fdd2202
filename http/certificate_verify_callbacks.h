// The certificate verification callbacks a sender installs on its TLS
// contexts, in OpenSSL's application-verify form: the argument is the
// sender's HTTPRequestSettings; 1 accepts the chain, 0 rejects it.
//
// A rejection leaves X509_V_ERR_CERT_REJECTED on the store context, which
// fails the handshake when the peer is verified (libcurl's code 60); an
// acceptance leaves X509_V_OK, since libcurl checks the verify result again
// after the handshake.
#pragma once

#include <cstdint>

#include <openssl/types.h>

// Asks m_verifyCallback with m_verifyContext; false or an exception rejects.
// A ResourceShortage (trust that could not be loaded for want of descriptors
// or memory) is no answer about the certificate: it rejects too, and is kept
// for the sender to raise in place of the rejection (RethrowVerifyShortage).
int ForwardVerifyCallback(X509_STORE_CTX* storeContext, void* settings);

// Raises the ResourceShortage that the calling thread's latest verification
// kept, if any, and forgets it. The sender calls it when a transfer failed
// on a rejected certificate (code 60): a kept failure belongs to it, since
// every verification starts by forgetting the one before.
void RethrowVerifyShortage();

// Whether one of these callbacks rejected a chain on the calling thread
// since ForgetVerifyRejection, which the sender calls as it sets up the
// server's TLS: a handshake that fails after that failed on the rejection,
// however libcurl reports it. A rejection counts only where it fails the
// handshake: on a connection that verifies its peer (SSL_VERIFY_PEER), or
// one the callback cannot see.
bool VerifyRejected() noexcept;
void ForgetVerifyRejection() noexcept;

// OpenSSL's own verification of the chain (X509_verify_cert), as a context
// without a callback of its own does it; the argument is unused.
int OpenSSLVerifyCallback(X509_STORE_CTX* storeContext, void* unused);

// The sender's own revocation check: the status of the server's chain from
// the process-wide cache, or asked of the OCSP responders its certificates
// name and then cached. Not revoked goes on to m_verifyCallback when set,
// else to OpenSSLVerifyCallback; revoked or unknown rejects.
int OCSPVerifyCallback(X509_STORE_CTX* storeContext, void* settings);
