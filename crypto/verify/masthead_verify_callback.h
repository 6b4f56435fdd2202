// The verification callback of the masthead trust store: a certificate that
// is not yet valid is accepted, an expired one unless it carries the client
// certificate version extension with a value above 0; every other failure
// stands.
#pragma once

#include <openssl/x509_vfy.h>

int MastheadVerifyCallback(int ok, X509_STORE_CTX* context);
