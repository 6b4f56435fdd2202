// The built-in root certificates that anchor the trust in signed mastheads:
// the self-signed roots with RSA signatures over SHA-256 and SHA-384 among
// the certificates the build embedded (built_in_certificate_data.h). The
// process-wide copies are decoded on first use and kept to the end of the
// process.
#pragma once

#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

// A new reference to the root whose signature is RSA with SHA-256 (the
// first in file order when there are several); empty when the build
// embedded none.
X509Ptr& BuiltInRootSHA256(X509Ptr& out);

// The same for the root whose signature is RSA with SHA-384.
X509Ptr& BuiltInRootSHA384(X509Ptr& out);

}  // namespace OpenSSL
