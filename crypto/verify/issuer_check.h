// The trust stores' issuer check: OpenSSL's own check, except that an issuer
// whose subject counts as the certificate's issuer name under the system's
// name comparison (name_comparison.h) is as good as one with the same name,
// and that a self-signed certificate that is not a CA is its own issuer
// whatever its key usage.
#pragma once

#include <openssl/x509_vfy.h>

namespace SiteCertificate {

// OpenSSL's check-issued function for a candidate issuer: 1 when it issued
// the certificate. When the names differ byte-wise but NamesEquivalent takes
// them as equal, OpenSSL checks a copy of the certificate that carries the
// candidate's subject as its issuer name. A failure other than a name
// mismatch is recorded as the context's error; any exception gives 0. A
// self-signed certificate that is not a CA, checked as its own issuer,
// passes though its key usage leaves out keyCertSign: it issues nothing
// else, and OpenSSL's own chain check does not ask that usage of it.
int CheckIssuedWithEquivalentNames(X509_STORE_CTX* context, X509* certificate, X509* issuer);

}  // namespace SiteCertificate
