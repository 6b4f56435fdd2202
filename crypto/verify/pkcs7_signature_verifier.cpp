/*
 * Collects the detached PKCS#7 signatures of a message, checks their signers and asks a policy to
 * accept the chains of those that pass. Data moves from signatures_ through verifiedSigners_ to
 * acceptedChains_, so the steps must run in that order. Verified signers borrow pointers from the
 * objects in signatures_ and are valid only while those are kept. Failures of single signers land
 * in DeferredFailure, which RequireAcceptedSignature attaches to the final exception.
 */
#include "crypto/verify/pkcs7_signature_verifier.h"

#include "base/errors/exception_translators.h"
#include "crypto/x509/allowed_digest_algorithms.h"
#include "crypto/verify/crl_set.h"
#include "crypto/verify/multiple_signatures.h"
#include "crypto/verify/pkcs7.h"
#include "crypto/verify/signature_verification_errors.h"
#include "crypto/x509/x509_stack.h"

namespace {

// The digests whose multiple-signatures attributes are checked: SHA-256 and
// SHA-384.
const DigestNIDSet& AllowedBodyHashes() {
  static const DigestNIDSet nids{NID_sha256, NID_sha384};
  return nids;
}

}  // namespace

PKCS7SignatureVerifier::PKCS7SignatureVerifier() = default;

PKCS7SignatureVerifier::~PKCS7SignatureVerifier() = default;

// The kept failure goes too: a failure of an earlier message must not be
// reported for this one.
void PKCS7SignatureVerifier::Clear() {
  acceptedChains_.clear();
  verifiedSigners_.clear();
  signatures_.clear();
  DeferredFailure.reset();
}

void PKCS7SignatureVerifier::AddSignature(OpenSSL::PKCS7Ptr signature) {
  PKCS7* p7 = signature.Get();
  // The control call gives 0 when the signed content is embedded in the object, and such a
  // signature is dropped without an error.
  if (p7 == nullptr || OBJ_obj2nid(p7->type) != NID_pkcs7_signed || p7->d.sign == nullptr ||
      PKCS7_ctrl(p7, PKCS7_OP_GET_DETACHED_SIGNATURE, 0, nullptr) == 0) {
    return;
  }
  OpenSSL::X509StackPtr certificates;
  OpenSSL::CopyX509Stack(certificates, p7->d.sign->cert);
  STACK_OF(X509_CRL)* lists = p7->d.sign->crl;
  // A signature without revocation lists has a null stack, whose count is -1, so the loop does not
  // run.
  for (int i = 0; i < sk_X509_CRL_num(lists); ++i) {
    CRLSet::Instance().Add(sk_X509_CRL_value(lists, i), certificates.Get());
  }
  signatures_.push_back(std::move(signature));
}

void PKCS7SignatureVerifier::VerifySignatures(HashSet& digests) {
  verifiedSigners_.clear();
  for (const OpenSSL::PKCS7Ptr& signature : signatures_) {
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(signature.Get());
    for (int i = 0; i < sk_PKCS7_SIGNER_INFO_num(signers); ++i) {
      PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, i);
      STACK_OF(X509)* certificates = OpenSSL::SignedDataOf(signature.Get())->cert;
      if (certificates == nullptr) continue;
      for (int j = 0; j < sk_X509_num(certificates); ++j) {
        X509* certificate = sk_X509_value(certificates, j);
        // The search goes on after a match: if two certificates carry the same issuer and serial,
        // the signer is tried with both and can be listed twice.
        if (certificate != nullptr && OpenSSL::IssuerAndSerialMatch(signer, certificate)) {
          VerifySigner(signature.Get(), signer, certificate, certificates, digests);
        }
      }
    }
  }
}

void PKCS7SignatureVerifier::VerifySigner(PKCS7* signature, PKCS7_SIGNER_INFO* signer,
                                          X509* certificate, STACK_OF(X509) * candidates,
                                          HashSet& digests) {
  if (signature == nullptr || OBJ_obj2nid(signature->type) != NID_pkcs7_signed ||
      signer == nullptr || certificate == nullptr || signer->digest_alg == nullptr) {
    return;
  }
  const int nid = OBJ_obj2nid(signer->digest_alg->algorithm);
  OpenSSLHashReceiver* digest = digests.Find(nid);
  // A signer whose digest was not computed is skipped without keeping a failure. If it is the sole
  // signer, the run ends in NoVerifiedSignature.
  if (digest == nullptr || digest->Chain() == nullptr) return;
  try {
    const UTextRange<UTF8> name = HashAlgorithmName(nid);
    if (!AllowedDigestAlgorithms::Instance().Contains(name)) {
      KeepFailure(std::make_unique<CaughtExceptionOfType<NoAuthorizedDigestAlgorithm>>(
          NoAuthorizedDigestAlgorithm(name)));
      return;
    }
    // The signer is listed only after both checks return; an exception from either one skips
    // push_back and is kept below.
    OpenSSL::VerifyPKCS7Signature(digest->Chain(), signature, signer, certificate);
    VerifyMultipleSignatures(PKCS7_get_signer_info(signature), signer, AllowedBodyHashes(),
                             candidates);
    verifiedSigners_.push_back({certificate, candidates, signer});
  } catch (...) {
    KeepCurrentFailure();
  }
}

void PKCS7SignatureVerifier::ApplyPolicy(SignatureAcceptancePolicy& policy) {
  // The policy class derives virtually from SignatureAcceptancePolicy, and static_cast cannot go
  // down from a virtual base.
  auto* pkcs7Policy = dynamic_cast<PKCS7SignaturePolicy*>(&policy);
  if (pkcs7Policy == nullptr) return;
  acceptedChains_.clear();
  for (const VerifiedSigner& signer : verifiedSigners_) {
    try {
      acceptedChains_.push_back(pkcs7Policy->CheckSignerChain(signer));
    } catch (...) {
      KeepCurrentFailure();
    }
  }
}

void PKCS7SignatureVerifier::RequireAcceptedSignature() {
  if (!verifiedSigners_.empty() && !acceptedChains_.empty()) return;
  // The kept failure comes before the test for verified signers, so a sole signer with a refused
  // digest is reported as NoAuthorizedSignature with that refusal as its cause, not as
  // NoVerifiedSignature.
  if (DeferredFailure != nullptr) throw NoAuthorizedSignature(std::move(DeferredFailure));
  if (verifiedSigners_.empty()) throw NoVerifiedSignature();
  throw NoAuthorizedSignature();
}

// Must be called from inside a catch handler, as it captures the exception being handled.
void PKCS7SignatureVerifier::KeepCurrentFailure() { KeepFailure(CaptureCurrentException()); }

void PKCS7SignatureVerifier::KeepFailure(std::unique_ptr<CaughtException> failure) noexcept {
  DeferredFailure = std::move(failure);
}
