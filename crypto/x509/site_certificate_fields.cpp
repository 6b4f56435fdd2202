/*
 * Reads labelled values out of a certificate subject by scanning its NID_name entries for one that
 * starts with the wanted label; the results are views that live no longer than the certificate.
 */
#include "crypto/x509/site_certificate_fields.h"

#include "crypto/x509/x509_certificate.h"

namespace SiteCertificate {

namespace {

UTextRange<UTF8> SubjectField(const X509* certificate, const UTextRange<UTF8>& prefix) {
  if (certificate == nullptr) return {};
  return NameFieldWithPrefix(X509_get_subject_name(certificate), prefix);
}

}  // namespace

UTextRange<UTF8> NameFieldWithPrefix(const X509_NAME* name, const UTextRange<UTF8>& prefix) {
  if (name == nullptr) return {};
  // Each search resumes after the index found last, so entries of the same type with other
  // prefixes are passed over.
  for (int index = X509_NAME_get_index_by_NID(name, NID_name, -1); index >= 0;
       index = X509_NAME_get_index_by_NID(name, NID_name, index)) {
    const UTextRange<UTF8> text = OpenSSL::NameEntryValue(X509_NAME_get_entry(name, index));
    // "Server:abc" with the prefix "Server:" gives "abc"; a bare "Server:" gives an empty range,
    // just like a missing field.
    if (text.StartsWith(prefix)) return UTextRange<UTF8>(text.begin() + prefix.Length(), text.end());
  }
  return {};
}

UTextRange<UTF8> GatherURLOf(const X509* certificate) {
  return SubjectField(certificate, "GatherURL:");
}

UTextRange<UTF8> SiteNameOf(const X509* certificate) {
  return SubjectField(certificate, "Sitename:");
}

UTextRange<UTF8> ServerOf(const X509* certificate) { return SubjectField(certificate, "Server:"); }

UTextRange<UTF8> SubjectCommonName(const X509* certificate) {
  // The qualification is needed: without it this function would call itself.
  return OpenSSL::SubjectCommonName(certificate);
}

bool IsServerSigningCertificate(const X509* certificate) {
  return SubjectCommonName(certificate).StartsWith("ServerSigningCertificate");
}

}  // namespace SiteCertificate
