/*
 * Takes a snapshot of the trust settings and compares two such snapshots. The constructor copies
 * plain values, takes references on certificates and keys, and reads the certificate locations
 * from the environment at that moment, so a later change shows only in a newly built record.
 * Equality needs every field to match.
 */
#include "http/connection_trust.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "win32/environment.h"

namespace {

// The caller keeps its own reference; the holder gets a second one to release. Null gives an empty
// holder.
OpenSSL::X509Ptr Held(X509* certificate) {
  if (certificate != nullptr) X509_up_ref(certificate);
  return OpenSSL::X509Ptr(certificate);
}

OpenSSL::EVPKeyPtr Held(EVP_PKEY* key) {
  if (key != nullptr) EVP_PKEY_up_ref(key);
  return OpenSSL::EVPKeyPtr(key);
}

// Two absent certificates are equal, an absent and a present one are not; X509_cmp is reached only
// with both present.
bool Same(const OpenSSL::X509Ptr& a, const OpenSSL::X509Ptr& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return X509_cmp(a.Get(), b.Get()) == 0;
}

bool Same(const OpenSSL::EVPKeyPtr& a, const OpenSSL::EVPKeyPtr& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  // EVP_PKEY_eq also has negative results, for key types that differ or cannot be compared;
  // testing for 1 makes those unequal.
  return EVP_PKEY_eq(a.Get(), b.Get()) == 1;
}

// nullopt keeps a variable that could not be read apart from one that holds an empty text.
std::optional<std::string> Variable(const char* name) {
  std::string value;
  if (!win32::ReadEnvironmentVariable(name, value)) return std::nullopt;
  return value;
}

}  // namespace

ConnectionTrust::ConnectionTrust(const HTTPRequestSettings& s)
    : verifyCallback_(s.m_verifyCallback),
      verifyContext_(s.m_verifyContext),
      ownRevocationCheck_(s.m_ownRevocationCheck),
      clientCertificate_(Held(s.m_clientCertificate)),
      clientKey_(Held(s.m_clientKey)),
      extraChainCertificate_(Held(s.m_extraChainCertificate)),
      extraTrustedCertificate_(Held(s.m_extraTrustedCertificate)),
      strictX509_(s.m_strictX509),
      requireTLS13_(s.m_requireTLS13),
      allowUnsafeRenegotiation_(s.m_allowUnsafeRenegotiation),
      keepConnection_(s.m_keepConnection),
      verifyPeer_(s.m_verifyPeer),
      verifyHost_(s.m_verifyHost),
      requestOCSPStatus_(s.m_requestOCSPStatus),
      certificateFile_(Variable(X509_get_default_cert_file_env())),
      certificateDirectory_(Variable(X509_get_default_cert_dir_env())) {
  // Without a CA file, caFile_ stays nullopt. Only the name is copied, so a file changed under the
  // same name compares equal.
  if (s.m_caFile != nullptr) {
    const UTextRange<UTF8> name = s.m_caFile->TextRange();
    caFile_.emplace(name.begin(), name.end());
  }
}

// A field added to the class must be added here too, or connections made under different values of
// it would count as equal.
bool ConnectionTrust::operator==(const ConnectionTrust& other) const {
  return verifyCallback_ == other.verifyCallback_ && verifyContext_ == other.verifyContext_ &&
         ownRevocationCheck_ == other.ownRevocationCheck_ &&
         Same(clientCertificate_, other.clientCertificate_) && Same(clientKey_, other.clientKey_) &&
         Same(extraChainCertificate_, other.extraChainCertificate_) &&
         Same(extraTrustedCertificate_, other.extraTrustedCertificate_) &&
         strictX509_ == other.strictX509_ && requireTLS13_ == other.requireTLS13_ &&
         allowUnsafeRenegotiation_ == other.allowUnsafeRenegotiation_ &&
         keepConnection_ == other.keepConnection_ && verifyPeer_ == other.verifyPeer_ &&
         verifyHost_ == other.verifyHost_ && requestOCSPStatus_ == other.requestOCSPStatus_ &&
         caFile_ == other.caFile_ && certificateFile_ == other.certificateFile_ &&
         certificateDirectory_ == other.certificateDirectory_;
}
