// A consumer site: a chain of 3, or of 4 when the site certificate issued
// the signer, under the registrar "Site Registration", whose site
// certificate names the masthead's gather URL, site name and organization.
#pragma once

#include "crypto/masthead/certificate_chain_authorization_policy.h"

class ConsumerMastheadSignaturePolicy : public CertificateChainAuthorizationPolicy {
 public:
  bool Accepts(STACK_OF(X509) * chain) const override;
};
