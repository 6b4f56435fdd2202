#include "crypto/verify/issuer_check.h"

#include <openssl/x509v3.h>

#include "crypto/x509/name_comparison.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace SiteCertificate {

int CheckIssuedWithEquivalentNames(X509_STORE_CTX* context, X509* certificate, X509* issuer) {
  const OpenSSL::ErrorQueueScope scope;
  try {
    const X509_NAME* subject = X509_get_subject_name(issuer);
    const X509_NAME* issuerName = X509_get_issuer_name(certificate);
    OpenSSL::X509Ptr copy;
    X509* candidate = certificate;
    if (X509_NAME_cmp(subject, issuerName) != 0 && NamesEquivalent(subject, issuerName) == 0) {
      OpenSSL::DuplicateX509(copy, certificate);
      OpenSSL::SetIssuerName(copy.Get(), subject);
      candidate = copy.Get();
    }
    const int result = X509_check_issued(issuer, candidate);
    if (result == X509_V_OK) return 1;
    // A certificate that is not a CA, as its own issuer (a self-signed
    // server certificate trusted as itself), issues nothing else: its key
    // usage need not allow signing certificates (RFC 6818 section 2), as
    // OpenSSL's own chain check does not ask it of such a certificate.
    if (result == X509_V_ERR_KEYUSAGE_NO_CERTSIGN && X509_cmp(certificate, issuer) == 0 &&
        X509_check_ca(issuer) == 0) {
      return 1;
    }
    if (result != X509_V_ERR_SUBJECT_ISSUER_MISMATCH) X509_STORE_CTX_set_error(context, result);
    return 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace SiteCertificate
