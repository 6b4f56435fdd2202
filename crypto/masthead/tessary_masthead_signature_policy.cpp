/*
 * Accepts a chain when the site certificate's name, gather URL and organization equal the
 * masthead's header values and its serial number is not 0.
 */
#include "crypto/masthead/tessary_masthead_signature_policy.h"

#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/x509_certificate.h"

bool TessaryMastheadSignaturePolicy::Accepts(STACK_OF(X509) * chain) const {
  const X509* site = SiteUnderRegistrar(chain, "TessarySite Registrar:");
  if (site == nullptr || SiteCertificate::SiteNameOf(site) != HeaderSiteName() ||
      SiteCertificate::GatherURLOf(site) != HeaderGatherURL() ||
      OpenSSL::SubjectOrganization(site) != HeaderOrganization()) {
    return false;
  }
  // Needed after the comparisons, because a field empty in both the certificate and the headers
  // would compare equal.
  if (HeaderOrganization().IsEmpty() || HeaderGatherURL().IsEmpty() ||
      HeaderSiteName().IsEmpty()) {
    return false;
  }
  return OpenSSL::SerialNumber(site) != 0;
}
