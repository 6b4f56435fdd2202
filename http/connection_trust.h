// ConnectionTrust: what a sender's TLS connection is judged under. libcurl
// keeps a connection (and the TLS session, which resumes without any check)
// after a transfer and reuses it for a later one whose options it finds
// equal; but the chain check, the client certificate and the additions to
// the trust store are applied by the sender's TLS context callback, which
// libcurl does not compare. The sender compares this record instead and
// uses what libcurl kept only under equal trust.
#pragma once

#include <optional>
#include <string>

#include "crypto/openssl/openssl_holders.h"
#include "http/http_request_settings.h"

class ConnectionTrust {
 public:
  // The trust that the settings and the environment give now: what the TLS
  // context set-up applies (who decides on the chain and with which
  // context, the client certificate, its key and the certificate sent after
  // it, the extra trusted certificate, strict X.509 checking, the minimum
  // protocol, renegotiation, whether a close without TLS alert ends a body),
  // what libcurl verifies by (peer and host checks, the stapled OCSP answer,
  // the CA file's name), and the places of the system's certificates that
  // the checks read (OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR). The
  // certificates and the key are held, so that an object freed and another
  // made at its address is never taken for it.
  explicit ConnectionTrust(const HTTPRequestSettings& settings);

  // Certificates are equal by their encoding, keys by their public part,
  // the verify context by its address; everything else by value.
  bool operator==(const ConnectionTrust& other) const;
  bool operator!=(const ConnectionTrust& other) const { return !(*this == other); }

 private:
  HTTPVerifyCallback verifyCallback_;
  void* verifyContext_;
  bool ownRevocationCheck_;
  OpenSSL::X509Ptr clientCertificate_;
  OpenSSL::EVPKeyPtr clientKey_;
  OpenSSL::X509Ptr extraChainCertificate_;
  OpenSSL::X509Ptr extraTrustedCertificate_;
  bool strictX509_;
  bool requireTLS13_;
  bool allowUnsafeRenegotiation_;
  bool keepConnection_;
  bool verifyPeer_;
  bool verifyHost_;
  bool requestOCSPStatus_;
  std::optional<std::string> caFile_;
  std::optional<std::string> certificateFile_;
  std::optional<std::string> certificateDirectory_;
};
