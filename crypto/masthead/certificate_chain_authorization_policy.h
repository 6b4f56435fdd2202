// CertificateChainAuthorizationPolicy: decides whether a verified chain (the
// signer first, the trust anchor last) may sign a masthead of one kind of
// site. The site policies hold the masthead's header set (borrowed) and are
// built on the stack for one check.
#pragma once

#include <openssl/x509.h>

#include "base/strings/utext_range.h"
#include "crypto/masthead/masthead_header_set.h"

class CertificateChainAuthorizationPolicy {
 public:
  virtual ~CertificateChainAuthorizationPolicy();

  // Whether the chain may sign. Throws SerialNumberFailed for a certificate
  // without a serial number, nothing else.
  virtual bool Accepts(STACK_OF(X509) * chain) const = 0;

  // Keeps the header set whose values the chain must match; returns the
  // policy.
  CertificateChainAuthorizationPolicy& SetHeaderSet(const MastheadHeaderSet* headers) noexcept {
    headers_ = headers;
    return *this;
  }

 protected:
  // The site certificate of a chain of 3 whose registrar's common name
  // begins with the prefix (byte-exact); null for any other chain.
  static const X509* SiteUnderRegistrar(STACK_OF(X509) * chain,
                                        const UTextRange<UTF8>& registrarPrefix) noexcept;

  // The header set's "x-quandle-site-gather-url", "x-quandle-site-name" and
  // "organization" values; empty without a header set.
  UTextRange<UTF8> HeaderGatherURL() const noexcept;
  UTextRange<UTF8> HeaderSiteName() const noexcept;
  UTextRange<UTF8> HeaderOrganization() const noexcept;

  const MastheadHeaderSet* headers_ = nullptr;
};
