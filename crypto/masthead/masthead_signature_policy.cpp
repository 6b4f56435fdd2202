/*
 * Judges a masthead's signer in two steps that share the stored header set and kind mask. SetUp
 * fills the trust store and must run before a chain is judged: until then the mask is 0 and
 * AuthorizeChain refuses every chain. AuthorizeChain offers the chain to the site policies that
 * the mask selects, one after another, and the first acceptance ends the search. Repository
 * signers take part in both steps, each time from a new snapshot of their list.
 */
#include "crypto/masthead/masthead_signature_policy.h"

#include <mutex>

#include "base/errors/exception_translators.h"
#include "crypto/x509/allowed_digest_algorithms.h"
#include "crypto/x509/built_in_roots.h"
#include "crypto/masthead/action_masthead_signature_policy.h"
#include "crypto/masthead/consumer_masthead_signature_policy.h"
#include "crypto/masthead/repository_site_masthead_signature_policy.h"
#include "crypto/masthead/repository_site_signers.h"
#include "crypto/masthead/tessary_masthead_signature_policy.h"
#include "crypto/masthead/unacceptable_masthead_type.h"

MastheadSignaturePolicy::MastheadSignaturePolicy() = default;

MastheadSignaturePolicy::~MastheadSignaturePolicy() = default;

SignatureAcceptancePolicy& MastheadSignaturePolicy::SetUp(MastheadHeaderSet* headers,
                                                          MastheadKindMask& mask) {
  OpenSSL::X509Ptr root;
  if (AllowedDigestAlgorithms::Instance().Contains("sha256")) {
    AddTrustedCertificate(OpenSSL::BuiltInRootSHA256(root).Get());
  }
  AddTrustedCertificate(OpenSSL::BuiltInRootSHA384(root).Get());

  // A repository signer's certificate need not be self-signed: the chain
  // may end at it.
  bool addedSigner = false;
  for (const RepositorySiteSigners::Entry& signer : RepositorySiteSigners::Snapshot()) {
    if (!signer) continue;
    const OpenSSL::X509Ptr certificate = signer->Certificate();
    if (!certificate) continue;
    AddTrustedCertificate(certificate.Get());
    addedSigner = true;
  }
  // Stays unset when no signer yielded a certificate, so that a chain must then run up to a
  // self-signed root.
  if (addedSigner) SetPartialChain();

  InstallVerifyCallback();
  headers_ = headers;
  mask_ = mask;
  return *this;
}

bool MastheadSignaturePolicy::RepositorySignerAccepts(STACK_OF(X509) * chain) const {
  // The snapshot shares the entries, so each signer lives through the loop even if the list is
  // cleared meanwhile.
  for (const RepositorySiteSigners::Entry& signer : RepositorySiteSigners::Snapshot()) {
    if (!signer) continue;
    // The holder must outlive the policy built below, which only borrows the certificate.
    const OpenSSL::X509Ptr certificate = signer->Certificate();
    if (!certificate) continue;
    if (RepositorySiteMastheadSignaturePolicy(certificate.Get()).SetHeaderSet(headers_).Accepts(
            chain)) {
      return true;
    }
  }
  return false;
}

void MastheadSignaturePolicy::AuthorizeChain(const SignerChainRecord& record) {
  // The refusal is kept by the verifier for later, so it must be capturable.
  static std::once_flag translatorsRegistered;
  // Runs once per process, and before the throw at the end can happen for the first time.
  std::call_once(translatorsRegistered, [] {
    RegisterExceptionTranslator(&TranslateException<std::exception>);
    RegisterExceptionTranslator(&TranslateException<UnacceptableMastheadType>);
  });

  STACK_OF(X509)* chain = record.chain;
  if ((mask_ & MastheadKind::kConsumerSite) != 0 &&
      ConsumerMastheadSignaturePolicy().SetHeaderSet(headers_).Accepts(chain)) {
    return;
  }
  // This bit admits repository signers too, so a mask without kRepositorySite can still accept a
  // chain that ends at one of them.
  if ((mask_ & MastheadKind::kTessarySite) != 0) {
    if (TessaryMastheadSignaturePolicy().SetHeaderSet(headers_).Accepts(chain)) return;
    if (RepositorySignerAccepts(chain)) return;
  }
  if ((mask_ & (MastheadKind::kActionSite | MastheadKind::kActionSiteToo)) != 0 &&
      ActionMastheadSignaturePolicy().SetHeaderSet(headers_).Accepts(chain)) {
    return;
  }
  if ((mask_ & MastheadKind::kRepositorySite) != 0 && RepositorySignerAccepts(chain)) return;
  throw UnacceptableMastheadType();
}
