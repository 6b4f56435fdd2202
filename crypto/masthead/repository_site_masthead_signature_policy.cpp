#include "crypto/masthead/repository_site_masthead_signature_policy.h"

#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/site_chain_levels.h"
#include "crypto/x509/x509_certificate.h"

namespace {

// A header value that is present and equals the certificate's.
bool Matches(const UTextRange<UTF8>& header, const UTextRange<UTF8>& certificate) {
  return !header.IsEmpty() && header == certificate;
}

}  // namespace

bool RepositorySiteMastheadSignaturePolicy::Accepts(STACK_OF(X509) * chain) const {
  const X509* site = SiteUnderRegistrar(chain, "Deployment Repository Site Registrar:");
  if (site == nullptr) return false;
  // The chain must end at the signer's own certificate.
  const X509* root = SiteCertificate::RootOf(chain);
  if (root == nullptr || trusted_ == nullptr || X509_cmp(root, trusted_) != 0) return false;
  return Matches(HeaderSiteName(), SiteCertificate::SiteNameOf(site)) &&
         Matches(HeaderGatherURL(), SiteCertificate::GatherURLOf(site)) &&
         Matches(HeaderOrganization(), OpenSSL::SubjectOrganization(site)) &&
         OpenSSL::SerialNumber(site) != 0;
}
