// Signature policies: which signers of a PKCS#7 signature are accepted.
//
// The verifier (pkcs7_signature_verifier.h) takes any
// SignatureAcceptancePolicy but acts only on a PKCS7SignaturePolicy, which
// verifies a signer's certificate chain against its own trust store for
// S/MIME signing, refuses a chain with a revoked certificate (crl_set.h)
// and then lets the concrete policy decide whether the chain may sign.
#pragma once

#include <openssl/pkcs7.h>
#include <openssl/x509_vfy.h>

#include "crypto/openssl/openssl_holders.h"

// A signer whose signature verified; all three borrowed from the PKCS#7 it
// came from. The candidates are that PKCS#7's own certificates.
struct VerifiedSigner {
  X509* certificate;
  STACK_OF(X509) * candidates;
  PKCS7_SIGNER_INFO* signerInfo;
};

// A verified signer with its verified chain, which runs from the signer's
// certificate to the trust anchor (borrowed for one call).
struct SignerChainRecord {
  X509* certificate;
  STACK_OF(X509) * candidates;
  PKCS7_SIGNER_INFO* signerInfo;
  STACK_OF(X509) * chain;
};

class SignatureAcceptancePolicy {
 public:
  virtual ~SignatureAcceptancePolicy();
};

class PKCS7SignaturePolicy : public virtual SignatureAcceptancePolicy {
 public:
  // An empty trust store. Throws NewX509_STORE_Failed.
  PKCS7SignaturePolicy();
  ~PKCS7SignaturePolicy() override;

  // Adds the certificate to the trust store unless it is null or already
  // there. Throws AddToX509_STORE_Failed and NewX509_OBJECT_Failed.
  void AddTrustedCertificate(X509* certificate);
  // Lets a chain end at any trusted certificate, not only a self-signed one.
  void SetPartialChain();
  // Makes MastheadVerifyCallback the trust store's verification callback.
  void InstallVerifyCallback();

  // The signer's verified chain, checked against the CRL set and authorized
  // by AuthorizeChain; an exception of any step propagates.
  OpenSSL::X509StackPtr CheckSignerChain(const VerifiedSigner& signer);

  X509_STORE* TrustStore() const noexcept { return store_.Get(); }

 protected:
  // Verifies the signer's certificate with its candidates as the untrusted
  // set, for S/MIME signing, and gives the chain. Throws
  // NoTrustedCertificates without a trust store, else the failures of
  // X509StoreContext.
  virtual void VerifyChain(OpenSSL::X509StackPtr& chain, X509_STORE* store,
                           const VerifiedSigner& signer);
  // Called before the chain is built; does nothing here.
  virtual void BeforeChainCheck(PKCS7_SIGNER_INFO* signerInfo);
  // Returns when the chain may sign, throws when it may not.
  virtual void AuthorizeChain(const SignerChainRecord& record) = 0;

  OpenSSL::X509StorePtr store_;
};
