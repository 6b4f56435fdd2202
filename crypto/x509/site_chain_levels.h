// The levels of a verified chain (signer first, trust anchor last) of n
// certificates: the site certificate is element n - 3, its registrar n - 2,
// the root n - 1. A level the chain is too short for is null.
#pragma once

#include <openssl/x509.h>

namespace SiteCertificate {

X509* SiteCertificateOf(STACK_OF(X509) * chain);
X509* RegistrarOf(STACK_OF(X509) * chain);
X509* RootOf(STACK_OF(X509) * chain);

}  // namespace SiteCertificate
