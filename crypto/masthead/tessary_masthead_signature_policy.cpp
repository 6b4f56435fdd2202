#include "crypto/masthead/tessary_masthead_signature_policy.h"

#include "crypto/site_certificate_fields.h"
#include "crypto/site_chain_levels.h"
#include "crypto/x509_certificate.h"

bool TessaryMastheadSignaturePolicy::Accepts(STACK_OF(X509) * chain) const {
  if (chain == nullptr || sk_X509_num(chain) != 3) return false;
  const X509* registrar = SiteCertificate::RegistrarOf(chain);
  if (registrar == nullptr ||
      !SiteCertificate::SubjectCommonName(registrar).StartsWith("TessarySite Registrar:")) {
    return false;
  }
  const X509* site = SiteCertificate::SiteCertificateOf(chain);
  if (site == nullptr || SiteCertificate::SiteNameOf(site) != HeaderSiteName() ||
      SiteCertificate::GatherURLOf(site) != HeaderGatherURL() ||
      OpenSSL::SubjectOrganization(site) != HeaderOrganization()) {
    return false;
  }
  if (HeaderOrganization().IsEmpty() || HeaderGatherURL().IsEmpty() ||
      HeaderSiteName().IsEmpty()) {
    return false;
  }
  return OpenSSL::SerialNumber(site) != 0;
}
