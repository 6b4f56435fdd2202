#include "crypto/verify/crl_set.h"

#include <algorithm>

#include <openssl/x509v3.h>

#include "base/errors/exception_translators.h"
#include "crypto/openssl/crypto_setup_state.h"
#include "crypto/openssl/openssl_error_queue.h"
#include "crypto/x509/private_extensions.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/x509/x509_crl.h"
#include "crypto/x509/built_in_roots.h"

namespace {

// The key identifier of the list's authority key identifier extension, as a
// copy owned by the caller; null when there is none.
ASN1_OCTET_STRING* KeyIdentifierOf(const X509_CRL* list) {
  OpenSSL::AuthorityKeyIdPtr keyId;
  OpenSSL::CRLAuthorityKeyId(keyId, list);
  if (!keyId || keyId.Get()->keyid == nullptr) return nullptr;
  return ASN1_OCTET_STRING_dup(keyId.Get()->keyid);
}

bool SameKey(const ASN1_OCTET_STRING* a, const ASN1_OCTET_STRING* b) {
  return ASN1_OCTET_STRING_cmp(a, b) == 0;
}

// Whether the certificate signed the list: its subject key identifier, when
// it has one, equals the list's key (when the list has one), and the
// signature verifies with its key.
bool SignedBy(X509_CRL* list, const ASN1_OCTET_STRING* key, X509* certificate) {
  if (certificate == nullptr) return false;
  OpenSSL::CacheX509Extensions(certificate);
  const ASN1_OCTET_STRING* subjectKey = X509_get0_subject_key_id(certificate);
  if (subjectKey != nullptr && key != nullptr && !SameKey(subjectKey, key)) return false;
  OpenSSL::EVPKeyPtr publicKey;
  return OpenSSL::CRLSignatureVerifies(list, OpenSSL::PublicKeyOf(publicKey, certificate).Get());
}

X509* FindSigner(X509_CRL* list, const ASN1_OCTET_STRING* key, const STACK_OF(X509) * candidates) {
  for (int i = 0; i < sk_X509_num(candidates); ++i) {
    X509* candidate = sk_X509_value(candidates, i);
    if (SignedBy(list, key, candidate)) return candidate;
  }
  return nullptr;
}

// The built-in root that signed the list, as a new reference; empty when
// none did. A root's list may travel without the root itself.
OpenSSL::X509Ptr BuiltInRootSigner(X509_CRL* list, const ASN1_OCTET_STRING* key) {
  OpenSSL::X509Ptr root;
  if (SignedBy(list, key, OpenSSL::BuiltInRootSHA256(root).Get())) return root;
  if (SignedBy(list, key, OpenSSL::BuiltInRootSHA384(root).Get())) return root;
  root.Reset();
  return root;
}

// A list with a critical extension revokes nothing here (a delta list, a
// list of one distribution point, an extension nobody knows): it must not
// replace, nor keep out, the full list of its issuer.
bool HasCriticalExtension(const X509_CRL* list) {
  return X509v3_get_ext_by_critical(X509_CRL_get0_extensions(list), 1, -1) >= 0;
}

void RegisterChainCheckTranslators() {
  static const bool registered = [] {
    RegisterExceptionTranslator(&TranslateException<std::exception>);
    RegisterExceptionTranslator(&TranslateException<CertificateRevoked>);
    return true;
  }();
  (void)registered;
}

}  // namespace

CRLSet::CRLSet() { OpenSSL::CreateX509CRLStack(lists_); }

CRLSet::~CRLSet() {
  for (auto& [list, key] : keyedLists_) ASN1_OCTET_STRING_free(key);
}

CRLSet& CRLSet::Instance() {
  static CRLSet& set = [] () -> CRLSet& {
    RequireOpenSSLInitialized();
    static CRLSet instance;
    return instance;
  }();
  return set;
}

std::size_t CRLSet::Count() {
  const CriticalSectionLock held = lock_.Lock();
  return static_cast<std::size_t>(sk_X509_CRL_num(lists_.Get()));
}

void CRLSet::Add(X509_CRL* list, const STACK_OF(X509) * supporting) {
  if (list == nullptr || HasCriticalExtension(list)) return;
  const CriticalSectionLock held = lock_.Lock();
  struct KeyHolder {
    ASN1_OCTET_STRING* key;
    ~KeyHolder() { ASN1_OCTET_STRING_free(key); }
  } key{KeyIdentifierOf(list)};

  OpenSSL::X509StackPtr ownSupporting;
  try {
    OpenSSL::CRLSupportingCertificates(ownSupporting, list);
  } catch (...) {
    // An extension that cannot be read counts as absent.
  }
  OpenSSL::X509Ptr signerCopy;
  X509* signer = FindSigner(list, key.key, ownSupporting.Get());
  if (signer == nullptr) signer = FindSigner(list, key.key, supporting);
  if (signer != nullptr) {
    X509_up_ref(signer);
    signerCopy.Reset(signer);
  } else {
    signerCopy = BuiltInRootSigner(list, key.key);
    if (!signerCopy) return;
  }
  OpenSSL::EVPKeyPtr signerKey;
  OpenSSL::PublicKeyOf(signerKey, signerCopy.Get());

  DropOlderLists(list, signerKey.Get(), key.key);

  // A list of the same signer that is still kept is not older: this one is
  // not newer than it.
  for (const auto& [kept, keptKey] : keyedLists_) {
    if ((key.key == nullptr || SameKey(keptKey, key.key)) &&
        OpenSSL::CRLSignatureVerifies(kept, signerKey.Get())) {
      return;
    }
  }
  for (X509_CRL* kept : unkeyedLists_) {
    if (OpenSSL::CRLSignatureVerifies(kept, signerKey.Get())) return;
  }

  OpenSSL::X509CRLPtr copy;
  OpenSSL::DuplicateX509CRL(copy, list);
  X509_CRL* stored = copy.Get();
  signers_.reserve(signers_.size() + 1);
  OpenSSL::PushX509CRL(lists_, std::move(copy));
  signers_.emplace_back(stored, std::move(signerKey));
  if (key.key != nullptr) {
    const auto after = std::find_if(keyedLists_.begin(), keyedLists_.end(), [&](const KeyedList& e) {
      return ASN1_OCTET_STRING_cmp(e.second, key.key) > 0;
    });
    keyedLists_.insert(after, KeyedList(stored, key.key));
    key.key = nullptr;
  } else {
    unkeyedLists_.push_back(stored);
  }
}

void CRLSet::DropOlderLists(X509_CRL* list, EVP_PKEY* signerKey, const ASN1_OCTET_STRING* key) {
  const auto olderOfSigner = [&](X509_CRL* kept) {
    return OpenSSL::CRLSignatureVerifies(kept, signerKey) && OpenSSL::IsNewerCRL(list, kept);
  };
  std::vector<X509_CRL*> dropped;
  std::erase_if(keyedLists_, [&](const KeyedList& entry) {
    if ((key != nullptr && !SameKey(entry.second, key)) || !olderOfSigner(entry.first)) return false;
    ASN1_OCTET_STRING_free(entry.second);
    dropped.push_back(entry.first);
    return true;
  });
  std::erase_if(unkeyedLists_, [&](X509_CRL* kept) {
    if (!olderOfSigner(kept)) return false;
    dropped.push_back(kept);
    return true;
  });
  for (X509_CRL* kept : dropped) Drop(kept);
}

void CRLSet::Drop(X509_CRL* list) noexcept {
  std::erase_if(signers_, [list](const SignedList& entry) { return entry.first == list; });
  try {
    OpenSSL::X509CRLPtr removed;
    OpenSSL::RemoveX509CRL(removed, lists_, list);
  } catch (...) {
    // A list that is not in the stack is left alone; the next one is
    // dropped all the same.
  }
}

bool CRLSet::IsRevoked(X509* certificate, X509* issuer) {
  const CriticalSectionLock held = lock_.Lock();
  OpenSSL::CacheX509Extensions(issuer);
  OpenSSL::CacheX509Extensions(certificate);
  const ASN1_OCTET_STRING* key = X509_get0_subject_key_id(issuer);
  if (key == nullptr) key = X509_get0_authority_key_id(certificate);

  OpenSSL::EVPKeyPtr issuerKey;
  OpenSSL::PublicKeyOf(issuerKey, issuer);
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  const auto revokes = [&](X509_CRL* list) {
    return OpenSSL::IsSerialRevoked(X509_CRL_get_REVOKED(list), X509_CRL_get0_extensions(list),
                                    serial) &&
           OpenSSL::CRLSignatureVerifies(list, issuerKey.Get());
  };
  for (const auto& [list, listKey] : keyedLists_) {
    if ((key == nullptr || SameKey(listKey, key)) && revokes(list)) return true;
  }
  return std::any_of(unkeyedLists_.begin(), unkeyedLists_.end(), revokes);
}

bool CRLSet::IsAnchorRevoked(X509* certificate) {
  const CriticalSectionLock held = lock_.Lock();
  const OpenSSL::ErrorQueueScope scope;  // a key that did not sign it only means no
  const X509_NAME* issuer = X509_get_issuer_name(certificate);
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  return std::any_of(signers_.begin(), signers_.end(), [&](const SignedList& entry) {
    X509_CRL* list = entry.first;
    return X509_NAME_cmp(X509_CRL_get_issuer(list), issuer) == 0 &&
           OpenSSL::IsSerialRevoked(X509_CRL_get_REVOKED(list), X509_CRL_get0_extensions(list),
                                    serial) &&
           X509_verify(certificate, entry.second.Get()) == 1;
  });
}

void CRLSet::CheckChain(const STACK_OF(X509) * chain, CRLSet& set) {
  RegisterChainCheckTranslators();
  for (int i = 1; i < sk_X509_num(chain); ++i) {
    if (set.IsRevoked(sk_X509_value(chain, i - 1), sk_X509_value(chain, i))) {
      throw CertificateRevoked();
    }
  }
}
