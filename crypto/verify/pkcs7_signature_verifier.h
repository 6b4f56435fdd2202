// PKCS7SignatureVerifier: checks the detached PKCS#7 signatures of one
// signed message signer by signer. For one message, in this order:
//
//   Clear                      at the start of the message
//   AddSignature               for each signature part
//   VerifySignatures           once the signed content went through the
//                              digest set (HashSet) and ended
//   ApplyPolicy                builds and authorizes each good signer's chain
//   RequireAcceptedSignature   returns when a signer passed everything
//
// The failure of a single signer does not stop the run: the latest one is
// kept and reported only when no signer is accepted.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <openssl/pkcs7.h>

#include "base/errors/caught_exception.h"
#include "crypto/verify/hash_set.h"
#include "crypto/openssl/openssl_holders.h"
#include "crypto/verify/signature_policy.h"

class PKCS7SignatureVerifier {
 public:
  PKCS7SignatureVerifier();
  ~PKCS7SignatureVerifier();
  PKCS7SignatureVerifier(const PKCS7SignatureVerifier&) = delete;
  PKCS7SignatureVerifier& operator=(const PKCS7SignatureVerifier&) = delete;

  // Drops the signatures, verified signers, accepted chains and the kept
  // failure of an earlier message.
  void Clear();

  // Keeps a detached signed-data signature, handing the revocation lists it
  // carries to the CRL set (with its own certificates as their possible
  // signers); anything else is freed. Throws the failures of CRLSet::Add.
  void AddSignature(OpenSSL::PKCS7Ptr signature);

  // Verifies every signer of every kept signature whose certificate is among
  // the signature's certificates against the digest of its own algorithm,
  // then its multiple-signatures attributes.
  void VerifySignatures(HashSet& digests);

  // Has a PKCS7SignaturePolicy build and authorize each verified signer's
  // chain; any other policy accepts nothing.
  void ApplyPolicy(SignatureAcceptancePolicy& policy);

  // Returns when a signer verified and a chain was accepted. Otherwise
  // throws NoAuthorizedSignature with the kept failure as its cause,
  // NoVerifiedSignature when no signer verified, or NoAuthorizedSignature
  // without a cause.
  void RequireAcceptedSignature();

  // The accepted chains in order of acceptance, owned by the verifier until
  // the next ApplyPolicy, Clear or its end.
  const std::vector<OpenSSL::X509StackPtr>& AcceptedChains() const noexcept {
    return acceptedChains_;
  }
  const std::vector<VerifiedSigner>& VerifiedSigners() const noexcept { return verifiedSigners_; }

 private:
  void VerifySigner(PKCS7* signature, PKCS7_SIGNER_INFO* signer, X509* certificate,
                    STACK_OF(X509) * candidates, HashSet& digests);
  void KeepCurrentFailure();
  void KeepFailure(std::unique_ptr<CaughtException> failure) noexcept;

  std::vector<OpenSSL::PKCS7Ptr> signatures_;
  std::vector<VerifiedSigner> verifiedSigners_;
  std::vector<OpenSSL::X509StackPtr> acceptedChains_;
  std::unique_ptr<CaughtException> DeferredFailure;
};
