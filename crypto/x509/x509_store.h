// Trust stores. Failures throw NewX509_STORE_Failed, NewX509_OBJECT_Failed
// and AddToX509_STORE_Failed.
#pragma once

#include <openssl/x509_vfy.h>

#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

X509StorePtr& NewX509Store(X509StorePtr& out);

// Adds the certificate (the store takes its own reference).
void AddToX509Store(X509_STORE* store, X509* certificate);

// Whether the store holds a certificate that matches this one.
bool X509StoreContains(X509_STORE* store, X509* certificate);

// Adds the certificate unless the store holds it already.
void AddToX509StoreUnlessPresent(X509_STORE* store, X509* certificate);

}  // namespace OpenSSL
