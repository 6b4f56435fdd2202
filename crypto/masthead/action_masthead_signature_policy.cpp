#include "crypto/masthead/action_masthead_signature_policy.h"

#include "base/strings/ascii.h"
#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/x509_certificate.h"
#include "url/url_info.h"

// The site certificate's "Server:" value must be the gather URL's host
// alone: no user information, no port.
bool ActionMastheadSignaturePolicy::Accepts(STACK_OF(X509) * chain) const {
  const X509* site = SiteUnderRegistrar(chain, "ActionSite Registrar:");
  if (site == nullptr) return false;
  const UTextRange<UTF8> server = SiteCertificate::ServerOf(site);
  if (server.IsEmpty()) return false;
  const URLInfo gatherURL(HeaderGatherURL());
  if (!gatherURL.HasAuthority()) return false;
  const UTextRange<UTF8> host = gatherURL.Host();
  if (host.IsEmpty() || !Ascii::EqualIgnoringCase(server, host)) return false;
  if (OpenSSL::SubjectOrganization(site).IsEmpty()) return false;
  return OpenSSL::SerialNumber(site) != 0;
}
