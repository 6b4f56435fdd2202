#include "crypto/x509/digest_table.h"

#include <openssl/objects.h>

#include "crypto/openssl/crypto_setup_state.h"
#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {
namespace {

// Each digest is registered once, under its own static initialisation; a
// throw leaves it to be tried again.
template <const EVP_MD* (*Digest)()>
const EVP_MD* RegisteredDigest() {
  static const EVP_MD* const digest = [] {
    const EVP_MD* md = Digest();
    AddDigest(md);
    return md;
  }();
  return digest;
}

}  // namespace

void AddDigest(const EVP_MD* digest) {
  if (EVP_add_digest(digest) == 0) throw EVP_add_digest_Failed();
}

const EVP_MD* DigestByNID(int nid) {
  RequireOpenSSLInitialized();
  switch (nid) {
    case NID_md5: return RegisteredDigest<&EVP_md5>();
    case NID_sha1: return RegisteredDigest<&EVP_sha1>();
    case NID_sha256: return RegisteredDigest<&EVP_sha256>();
    case NID_sha384: return RegisteredDigest<&EVP_sha384>();
    case NID_sha512: return RegisteredDigest<&EVP_sha512>();
    case NID_sha224: return RegisteredDigest<&EVP_sha224>();
    default: return nullptr;
  }
}

}  // namespace OpenSSL
