/*
 * Decides whether a verified signer is acceptable by building its certificate chain against the
 * policy's own trust store. CheckSignerChain drives the steps: a hook, chain verification, the
 * revocation check and the concrete policy's authorization, where an exception from one step skips
 * the rest. Trusted certificates, flags and the callback go into the store, so they must be set
 * before the chain check that relies on them.
 */
#include "crypto/verify/signature_policy.h"

#include <openssl/x509v3.h>

#include "crypto/verify/crl_set.h"
#include "crypto/verify/masthead_verify_callback.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/x509/x509_stack.h"
#include "crypto/x509/x509_store.h"
#include "crypto/verify/x509_store_context.h"

SignatureAcceptancePolicy::~SignatureAcceptancePolicy() = default;

PKCS7SignaturePolicy::PKCS7SignaturePolicy() { OpenSSL::NewX509Store(store_); }

PKCS7SignaturePolicy::~PKCS7SignaturePolicy() = default;

void PKCS7SignaturePolicy::AddTrustedCertificate(X509* certificate) {
  if (certificate == nullptr) return;
  OpenSSL::AddToX509StoreUnlessPresent(store_.Get(), certificate);
}

void PKCS7SignaturePolicy::SetPartialChain() {
  X509_STORE_set_flags(store_.Get(), X509_V_FLAG_PARTIAL_CHAIN);
}

void PKCS7SignaturePolicy::InstallVerifyCallback() {
  X509_STORE_set_verify_cb(store_.Get(), &MastheadVerifyCallback);
}

OpenSSL::X509StackPtr PKCS7SignaturePolicy::CheckSignerChain(const VerifiedSigner& signer) {
  BeforeChainCheck(signer.signerInfo);
  OpenSSL::X509StackPtr chain;
  VerifyChain(chain, store_.Get(), signer);
  // Revocation and authorization work on the chain that VerifyChain filled in, so they cannot run
  // before it.
  CRLSet::CheckChain(chain.Get(), CRLSet::Instance());
  AuthorizeChain({signer.certificate, signer.candidates, signer.signerInfo, chain.Get()});
  return chain;
}

void PKCS7SignaturePolicy::VerifyChain(OpenSSL::X509StackPtr& chain, X509_STORE* store,
                                       const VerifiedSigner& signer) {
  if (store == nullptr) throw NoTrustedCertificates();
  X509StoreContext context(store, signer.certificate, signer.candidates);
  X509_STORE_CTX_set_purpose(context.Get(), X509_PURPOSE_SMIME_SIGN);
  context.Verify();
  // The context owns the chain it returns here and frees it when this function ends, so the caller
  // gets its own stack.
  OpenSSL::CopyX509Stack(chain, X509_STORE_CTX_get0_chain(context.Get()));
}

void PKCS7SignaturePolicy::BeforeChainCheck(PKCS7_SIGNER_INFO*) {}
