/*
 * Decides on a consumer site's chain in steps: its length, the registrar's exact common name, then
 * the site certificate's fields against the masthead's headers.
 */
#include "crypto/masthead/consumer_masthead_signature_policy.h"

#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/site_chain_levels.h"
#include "crypto/x509/x509_certificate.h"

// A chain of 4 means the site certificate issued the certificate that
// signed. Empty fields match empty headers.
bool ConsumerMastheadSignaturePolicy::Accepts(STACK_OF(X509) * chain) const {
  // A null chain counts as 0 certificates and so fails the length test.
  const int count = chain == nullptr ? 0 : sk_X509_num(chain);
  if (count != 3 && count != 4) return false;
  const X509* registrar = SiteCertificate::RegistrarOf(chain);
  // The whole name must match here, and chains of 4 are allowed, so the prefix-matching
  // SiteUnderRegistrar, which takes only 3, does not fit.
  if (registrar == nullptr ||
      SiteCertificate::SubjectCommonName(registrar) != UTextRange<UTF8>("Site Registration")) {
    return false;
  }
  const X509* site = SiteCertificate::SiteCertificateOf(chain);
  return site != nullptr && SiteCertificate::GatherURLOf(site) == HeaderGatherURL() &&
         SiteCertificate::SiteNameOf(site) == HeaderSiteName() &&
         OpenSSL::SubjectOrganization(site) == HeaderOrganization();
}
