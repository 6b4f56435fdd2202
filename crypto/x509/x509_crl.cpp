/*
 * Manages stacks of revocation lists and answers the questions asked when choosing and using a
 * list: whether a key signed it, which authority key it names, which of two is newer and whether
 * it revokes a serial number. Stack operations pass ownership between holder and stack and throw
 * on failure, whereas the checks turn unreadable data into an ordinary answer.
 */
#include "crypto/x509/x509_crl.h"

#include "crypto/openssl/asn1_time.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace OpenSSL {

X509CRLStackPtr& CreateX509CRLStack(X509CRLStackPtr& out) {
  STACK_OF(X509_CRL)* stack = sk_X509_CRL_new_null();
  if (stack == nullptr) throw CreateX509_CRLStackFailed();
  out.Reset(stack);
  return out;
}

void PushX509CRL(X509CRLStackPtr& stack, X509CRLPtr list) {
  if (stack.IsEmpty() || sk_X509_CRL_push(stack.Get(), list.Get()) <= 0) throw AddX509_CRLFailed();
  // The stack owns the list from here; on a throw above, the holder still owns it and frees it.
  list.Release();
}

X509CRLPtr& RemoveX509CRL(X509CRLPtr& out, X509CRLStackPtr& stack, const X509_CRL* list) {
  const int count = stack.IsEmpty() ? 0 : sk_X509_CRL_num(stack.Get());
  for (int i = 0; i < count; ++i) {
    if (sk_X509_CRL_value(stack.Get(), i) == list) {
      // Deleting hands the stack's ownership to the holder and shifts later elements down, which
      // is harmless because the loop ends here. If the pointer is in the stack twice, the second
      // one stays.
      out.Reset(sk_X509_CRL_delete(stack.Get(), i));
      return out;
    }
  }
  throw RemoveX509_CRLFailed();
}

X509CRLPtr& DuplicateX509CRL(X509CRLPtr& out, const X509_CRL* list) {
  X509_CRL* copy = X509_CRL_dup(list);
  if (copy == nullptr) throw DuplicateX509_CRL_Failed();
  out.Reset(copy);
  return out;
}

// A trial: the lists of a set are tried against several keys, and a
// mismatch queues the signature check's failures, which are dropped.
bool CRLSignatureVerifies(X509_CRL* list, EVP_PKEY* key) {
  const ErrorQueueScope scope;
  // X509_CRL_verify gives 0 for a mismatch and a negative value for an error; both count as not
  // verified.
  return key != nullptr && list != nullptr && X509_CRL_verify(list, key) > 0;
}

AuthorityKeyIdPtr& CRLAuthorityKeyId(AuthorityKeyIdPtr& out, const X509_CRL* list) {
  const ErrorQueueScope scope;  // an undecodable extension counts as none
  // Without an index argument OpenSSL also returns null when the extension occurs more than once,
  // so duplicates read as none.
  out.Reset(list == nullptr ? nullptr
                            : static_cast<AUTHORITY_KEYID*>(X509_CRL_get_ext_d2i(
                                  list, NID_authority_key_identifier, nullptr, nullptr)));
  return out;
}

// The two dates are read in separate try blocks because the answer depends on which one fails. If
// both are unreadable, neither list is newer than the other.
bool IsNewerCRL(const X509_CRL* a, const X509_CRL* b) {
  DateTime aTime;
  try {
    aTime = ASN1TimeToDateTime(X509_CRL_get0_lastUpdate(a));
  } catch (const InvalidASN1_TIME&) {
    return false;
  }
  DateTime bTime;
  try {
    bTime = ASN1TimeToDateTime(X509_CRL_get0_lastUpdate(b));
  } catch (const InvalidASN1_TIME&) {
    return true;
  }
  return bTime.IsEarlierThan(aTime);
}

bool IsSerialRevoked(const STACK_OF(X509_REVOKED) * entries,
                     const STACK_OF(X509_EXTENSION) * listExtensions, const ASN1_INTEGER* serial) {
  const int count = sk_X509_REVOKED_num(entries);
  for (int i = 0; i < count; ++i) {
    const X509_REVOKED* entry = sk_X509_REVOKED_value(entries, i);
    if (ASN1_INTEGER_cmp(X509_REVOKED_get0_serialNumber(entry), serial) != 0) continue;
    // The first entry with the serial number decides; later ones are not consulted. False can
    // therefore also mean that the number is listed, but under a critical extension.
    return X509v3_get_ext_by_critical(listExtensions, 1, -1) < 0 &&
           X509_REVOKED_get_ext_by_critical(entry, 1, -1) < 0;
  }
  return false;
}

}  // namespace OpenSSL
