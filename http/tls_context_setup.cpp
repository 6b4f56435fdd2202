/*
 * Applies a sender's settings to the TLS contexts of its connections. The server and proxy set-ups
 * differ in how they treat trust and client certificates, and both end in SetUpProtocol for
 * versions and ciphers. TLSContextOwnerOf tells the two kinds of context apart by their highest
 * version, which nothing here changes, so its answer is the same before and after a set-up.
 */
#include "http/tls_context_setup.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "crypto/openssl/openssl_error_queue.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/x509/x509_store.h"
#include "http/certificate_verify_callbacks.h"
#include "http/http_request_settings.h"

namespace {

constexpr char kTLS12Ciphers[] = "HIGH:!ADH:!AECDH:!kDH:!kECDH:!PSK:!SRP";
constexpr char kTLS13Suites[] =
    "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:"
    "TLS_AES_128_CCM_SHA256:TLS_AES_128_CCM_8_SHA256";

void SetUpProtocol(SSL_CTX* context, const HTTPRequestSettings& s);

}  // namespace

void SetUpTLSContext(SSL_CTX* context, const HTTPRequestSettings& s) {
  // The callbacks receive this pointer, not a copy, so the settings must outlive every handshake
  // made with the context.
  void* argument = const_cast<HTTPRequestSettings*>(&s);
  // The order is a precedence: with the own revocation check on, the settings' callback is not
  // installed here even if one is set.
  if (s.m_ownRevocationCheck) {
    SSL_CTX_set_cert_verify_callback(context, &OCSPVerifyCallback, argument);
  } else if (s.m_verifyCallback != nullptr) {
    SSL_CTX_set_cert_verify_callback(context, &ForwardVerifyCallback, argument);
  } else {
    SSL_CTX_set_cert_verify_callback(context, &OpenSSLVerifyCallback, nullptr);
  }
  // A certificate without its key, or a key without its certificate, is ignored, and the extra
  // chain certificate with it.
  if (s.m_clientCertificate != nullptr && s.m_clientKey != nullptr) {
    SSL_CTX_use_certificate(context, s.m_clientCertificate);
    SSL_CTX_use_PrivateKey(context, s.m_clientKey);
    if (s.m_extraChainCertificate != nullptr) {
      // The context takes ownership of the copy.
      OpenSSL::X509Ptr copy;
      OpenSSL::DuplicateX509(copy, s.m_extraChainCertificate);
      SSL_CTX_add_extra_chain_cert(context, copy.Release());
    }
  }
  if (s.m_extraTrustedCertificate != nullptr || s.m_strictX509) {
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    if (s.m_extraTrustedCertificate != nullptr) OpenSSL::AddToX509StoreUnlessPresent(store, s.m_extraTrustedCertificate);
    // Set on the store, the flag reaches each verification that uses this store.
    if (s.m_strictX509) X509_STORE_set_flags(store, X509_V_FLAG_X509_STRICT);
  }
  SetUpProtocol(context, s);
}

void SetUpProxyTLSContext(SSL_CTX* context, const HTTPRequestSettings& s) {
  {
    // The system's certificates (SSL_CERT_FILE and SSL_CERT_DIR honoured);
    // places that cannot be read add nothing.
    const OpenSSL::ErrorQueueScope scope;
    SSL_CTX_set_default_verify_paths(context);
  }
  SetUpProtocol(context, s);
}

TLSContextOwner TLSContextOwnerOf(SSL_CTX* context) {
  switch (SSL_CTX_get_max_proto_version(context)) {
    case 0:
      return TLSContextOwner::kServer;
    case TLS1_3_VERSION:
      return TLSContextOwner::kProxy;
    default:
      return TLSContextOwner::kUnknown;
  }
}

namespace {

void SetUpProtocol(SSL_CTX* context, const HTTPRequestSettings& s) {
  // The minimum the system's configuration set (0: none) is raised to the
  // sender's, never lowered.
  const int wanted = s.m_requireTLS13 ? TLS1_3_VERSION : TLS1_2_VERSION;
  // An unset minimum reads as 0 and is therefore raised. A configured TLS 1.3 stays when only TLS
  // 1.2 is wanted.
  if (SSL_CTX_get_min_proto_version(context) < wanted) SSL_CTX_set_min_proto_version(context, wanted);
  // TLS 1.3 has no renegotiation, so the option matters only while TLS 1.2 is allowed.
  if (!s.m_requireTLS13 && s.m_allowUnsafeRenegotiation) {
    SSL_CTX_set_options(context, SSL_OP_ALLOW_UNSAFE_LEGACY_RENEGOTIATION);
  }
  // This list governs TLS 1.2 and below and the next call TLS 1.3 alone, so neither replaces the
  // other.
  SSL_CTX_set_cipher_list(context, kTLS12Ciphers);
  SSL_CTX_set_ciphersuites(context, kTLS13Suites);
  // Lets a peer that closes without a close_notify count as an orderly end instead of an error.
  if (s.m_keepConnection) SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
}

}  // namespace
