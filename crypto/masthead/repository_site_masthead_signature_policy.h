// A repository site: a chain of 3 rooted at the repository signer's
// certificate, under a "Deployment Repository Site Registrar:" registrar,
// whose site certificate names the masthead's site name, gather URL and
// organization, none of them empty, and has a serial number other than 0.
#pragma once

#include "crypto/masthead/certificate_chain_authorization_policy.h"

class RepositorySiteMastheadSignaturePolicy : public CertificateChainAuthorizationPolicy {
 public:
  // The certificate is borrowed; null accepts nothing.
  explicit RepositorySiteMastheadSignaturePolicy(X509* trusted) noexcept : trusted_(trusted) {}

  RepositorySiteMastheadSignaturePolicy& SetHeaderSet(const MastheadHeaderSet* headers) noexcept {
    CertificateChainAuthorizationPolicy::SetHeaderSet(headers);
    return *this;
  }

  bool Accepts(STACK_OF(X509) * chain) const override;

 private:
  X509* trusted_;
};
