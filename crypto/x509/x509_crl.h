// Revocation lists: ownership-safe stacks, copies, signature and key
// identifier reading, the comparison by lastUpdate and the revocation test
// by serial number. Failures throw the classes of openssl_errors.h; the
// tests and comparisons answer false instead.
#pragma once

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

// A new empty stack. Throws CreateX509_CRLStackFailed.
X509CRLStackPtr& CreateX509CRLStack(X509CRLStackPtr& out);

// Appends the list, which the stack owns from then on; when the append
// fails, the list is freed and AddX509_CRLFailed thrown.
void PushX509CRL(X509CRLStackPtr& stack, X509CRLPtr list);

// Takes that very list (by pointer) out of the stack into the holder.
// Throws RemoveX509_CRLFailed when the stack does not hold it.
X509CRLPtr& RemoveX509CRL(X509CRLPtr& out, X509CRLStackPtr& stack, const X509_CRL* list);

// X509_CRL_dup. Throws DuplicateX509_CRL_Failed.
X509CRLPtr& DuplicateX509CRL(X509CRLPtr& out, const X509_CRL* list);

// Whether the list's signature verifies with the key; false without a key.
bool CRLSignatureVerifies(X509_CRL* list, EVP_PKEY* key);

// The list's authority key identifier extension, decoded; empty for a null
// list or when it has none.
AuthorityKeyIdPtr& CRLAuthorityKeyId(AuthorityKeyIdPtr& out, const X509_CRL* list);

// Whether a's lastUpdate lies after b's: false when a's cannot be read, true
// when only b's cannot; equal times are not newer.
bool IsNewerCRL(const X509_CRL* a, const X509_CRL* b);

// Whether the first revoked entry with the serial number revokes it: only
// when neither the list's extensions nor the entry's carry a critical
// extension. False when no entry has the serial number.
bool IsSerialRevoked(const STACK_OF(X509_REVOKED) * entries,
                     const STACK_OF(X509_EXTENSION) * listExtensions, const ASN1_INTEGER* serial);

}  // namespace OpenSSL
