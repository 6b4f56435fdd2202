/*
 * Finds the embedded root certificate for a requested RSA signature algorithm. The embedded PEM
 * files are decoded once, on first use, into a static list, and each lookup walks that list and
 * hands out a reference of its own.
 */
#include "crypto/x509/built_in_roots.h"

#include <vector>

#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "crypto/openssl/bio.h"
#include "crypto/x509/built_in_certificate_data.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace OpenSSL {
namespace {

// Every certificate of the embedded files, in order.
std::vector<X509Ptr> DecodeBuiltInCertificates() {
  std::vector<X509Ptr> certificates;
  for (std::string_view file : BuiltInCertificateData::RootFiles()) {
    BIOPtr bio;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(file.data());
    NewMemoryBIO(bio, begin, begin + file.size());
    const ErrorQueueScope scope;  // the end of the text is reported as an error
    // A null result ends the file, whether the text is used up or a block cannot be read;
    // certificates already read are kept.
    while (X509* certificate = PEM_read_bio_X509(bio.Get(), nullptr, nullptr, nullptr)) {
      certificates.emplace_back(certificate);
    }
  }
  return certificates;
}

const std::vector<X509Ptr>& BuiltInCertificates() {
  static const std::vector<X509Ptr> certificates = DecodeBuiltInCertificates();
  return certificates;
}

bool IsSelfSigned(X509* certificate) {
  // Compares the certificate's issuer data with its own subject data; it does not verify the
  // signature itself.
  return X509_check_issued(certificate, certificate) == X509_V_OK;
}

X509Ptr& RootSignedWith(X509Ptr& out, int signatureNID) {
  out.Reset();
  for (const X509Ptr& certificate : BuiltInCertificates()) {
    if (X509_get_signature_nid(certificate.Get()) == signatureNID &&
        IsSelfSigned(certificate.Get())) {
      // The static list keeps its own reference, so the caller's holder needs another; without it,
      // releasing the holder would free a certificate still in the list.
      X509_up_ref(certificate.Get());
      out.Reset(certificate.Get());
      break;
    }
  }
  return out;
}

}  // namespace

X509Ptr& BuiltInRootSHA256(X509Ptr& out) {
  return RootSignedWith(out, NID_sha256WithRSAEncryption);
}

X509Ptr& BuiltInRootSHA384(X509Ptr& out) {
  return RootSignedWith(out, NID_sha384WithRSAEncryption);
}

}  // namespace OpenSSL
