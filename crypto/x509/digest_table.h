// The digests that digest BIOs use, by NID: md5 (4), sha1 (64), sha256
// (672), sha384 (673), sha512 (674) and sha224 (675).
#pragma once

#include <openssl/evp.h>

namespace OpenSSL {

// The digest for the NID, registered with OpenSSL (AddDigest) on its first
// request and cached; null for any other NID. A failed registration is
// tried again on the next request. Throws OpenSSLNotInitialized and
// EVP_add_digest_Failed.
const EVP_MD* DigestByNID(int nid);

// EVP_add_digest. Throws EVP_add_digest_Failed.
void AddDigest(const EVP_MD* digest);

}  // namespace OpenSSL
