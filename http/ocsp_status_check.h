// The OCSP exchange of the sender's own revocation check, and the texts of
// its failures.
#pragma once

#include <cstdint>
#include <string>

#include <openssl/types.h>

#include "http/ocsp_cache.h"

// The tail of a revocation failure message: the head, then " an intermediate
// certificate of " or " the server certificate of ", the server and "."; when
// OpenSSL's error queue holds an error, " Error: <" its text ">." (the
// earliest error, left in the queue).
std::string RevocationSubject(const char* head, const std::string& server, bool intermediate);

// The revocation status of the certificate (0 good, 1 revoked, 2 unknown)
// from the last OCSP responder its Authority Information Access names,
// asked over plain HTTP with a SHA-1 certificate ID made with its issuer. The
// response must be signed as the chain and store allow and be inside its
// validity period (five minutes of clock skew allowed); that period, the
// skew included, narrows `period`. The exchange, connecting included, ends
// after timeLimit microseconds on the steady clock (one second for a limit
// of 0 or less), whatever the wall clock does meanwhile. Every failure
// throws ExceptionPL with a RevocationSubject message; nothing is printed.
std::int32_t CheckOCSPStatus(X509* certificate, X509* issuer, STACK_OF(X509)* chain,
                             X509_STORE* store, const std::string& server, bool intermediate,
                             std::int64_t timeLimit, OCSPCache::Period& period);

// The root certificate of the verify store whose subject and issuer are both
// the issuer name; the caller owns it. Throws ExceptionPL "Unable to get all
// certificates for server {server}" for an empty store and "Unable to get root
// CA in all certificates for server {server}" when none matches.
X509* FindRootCertificate(X509_STORE_CTX* storeContext, const X509_NAME* issuerName,
                          const std::string& server);
