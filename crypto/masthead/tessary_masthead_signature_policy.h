// A Tessary site: a chain of 3 under a "TessarySite Registrar:" registrar
// whose site certificate names the masthead's site name, gather URL and
// organization, none of them empty, and has a serial number other than 0.
#pragma once

#include "crypto/masthead/certificate_chain_authorization_policy.h"

class TessaryMastheadSignaturePolicy : public CertificateChainAuthorizationPolicy {
 public:
  bool Accepts(STACK_OF(X509) * chain) const override;
};
