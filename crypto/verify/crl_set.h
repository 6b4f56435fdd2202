// CRLSet: the process-wide collection of certificate revocation lists that
// verified signatures brought. A list is kept only when a certificate that
// signed it is found, and only while no newer list of the same signer has
// arrived; chains are checked against the kept lists.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <openssl/x509.h>

#include "base/strings/debuggable_exception.h"
#include "crypto/openssl/openssl_holders.h"
#include "base/sync/critical_section.h"

// A certificate of a chain is revoked by a kept list of its issuer.
class CertificateRevoked : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("CertificateRevoked")
};

class CRLSet {
 public:
  // The process-wide set, made on first use (a failure is tried again on the
  // next call). Throws OpenSSLNotInitialized and CreateX509_CRLStackFailed.
  static CRLSet& Instance();

  // Keeps a copy of the list when its signer is found among the
  // certificates of its own supporting-certificates extension, among the
  // given ones (may be null) or among the built-in roots, and drops the
  // older lists of that signer; a list not newer than a kept one of its
  // signer is not kept. A list with a critical extension, which revokes
  // nothing, is never kept and drops nothing. Throws
  // DuplicateX509_CRL_Failed and AddX509_CRLFailed.
  void Add(X509_CRL* list, const STACK_OF(X509) * supporting);

  // Whether a kept list that the issuer signed revokes the certificate.
  bool IsRevoked(X509* certificate, X509* issuer);

  // Whether a kept list revokes a certificate that is trusted as its own
  // anchor, so that no issuer of it is at hand: the list's own signer stands
  // for the issuer when it issued the certificate (the list's issuer name is
  // the certificate's issuer and the certificate's signature verifies with
  // the signer's key).
  bool IsAnchorRevoked(X509* certificate);

  // Throws CertificateRevoked when a certificate of the chain (from the
  // signer to the anchor) is revoked by its issuer's list; the anchor itself
  // is never looked up.
  static void CheckChain(const STACK_OF(X509) * chain, CRLSet& set);

  // The number of lists kept.
  std::size_t Count();

  ~CRLSet();
  CRLSet(const CRLSet&) = delete;
  CRLSet& operator=(const CRLSet&) = delete;

 private:
  CRLSet();

  // A kept list with its authority key identifier (the set owns both).
  using KeyedList = std::pair<X509_CRL*, ASN1_OCTET_STRING*>;
  // A kept list with the public key of the signer it was kept for.
  using SignedList = std::pair<X509_CRL*, OpenSSL::EVPKeyPtr>;

  void DropOlderLists(X509_CRL* list, EVP_PKEY* signerKey, const ASN1_OCTET_STRING* key);
  void Drop(X509_CRL* list) noexcept;

  CriticalSection lock_;
  OpenSSL::X509CRLStackPtr lists_;
  std::vector<KeyedList> keyedLists_;
  std::vector<X509_CRL*> unkeyedLists_;
  std::vector<SignedList> signers_;
};
