// MastheadSignaturePolicy: the signature policy of one masthead read. Its
// trust store holds the built-in roots and the repository signers'
// certificates; a verified chain is authorized when one of the site
// policies that the kind mask selects accepts it against the masthead's own
// headers.
#pragma once

#include "crypto/masthead/masthead_header_set.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/verify/signature_policy.h"

class MastheadSignaturePolicy : public PKCS7SignaturePolicy {
 public:
  // An empty trust store, no header set, mask 0.
  MastheadSignaturePolicy();
  ~MastheadSignaturePolicy() override;

  // Fills the trust store (the SHA-256 root when sha256 is allowed, the
  // SHA-384 root, every repository signer's certificate, with the
  // partial-chain flag when there was one), installs the masthead verify
  // callback and keeps the header set (borrowed; the read fills it before
  // the chain is judged) and the mask. Returns the policy for
  // PKCS7SignatureVerifier::ApplyPolicy. Throws the trust store's failures.
  SignatureAcceptancePolicy& SetUp(MastheadHeaderSet* headers, MastheadKindMask& mask);

 protected:
  // Returns when a selected site policy accepts the chain; throws
  // UnacceptableMastheadType otherwise.
  void AuthorizeChain(const SignerChainRecord& record) override;

 private:
  // Tries every repository signer of a fresh snapshot in order.
  bool RepositorySignerAccepts(STACK_OF(X509) * chain) const;

  const MastheadHeaderSet* headers_ = nullptr;
  MastheadKindMask mask_ = 0;
};
