// An action site: a chain of 3 under an "ActionSite Registrar:" registrar
// whose site certificate's "Server:" value is the host of the masthead's
// gather URL (ignoring ASCII case), with an organization and a serial
// number other than 0.
#pragma once

#include "crypto/masthead/certificate_chain_authorization_policy.h"

class ActionMastheadSignaturePolicy : public CertificateChainAuthorizationPolicy {
 public:
  bool Accepts(STACK_OF(X509) * chain) const override;
};
