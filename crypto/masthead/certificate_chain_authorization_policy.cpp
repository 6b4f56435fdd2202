/*
 * Supplies the site policies with the two sides they compare: the masthead's header values, and
 * the site certificate of a chain under the expected registrar. The matching itself is left to
 * each policy.
 */
#include "crypto/masthead/certificate_chain_authorization_policy.h"

#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/site_chain_levels.h"

CertificateChainAuthorizationPolicy::~CertificateChainAuthorizationPolicy() = default;

namespace {

// Null stands for an absent header set and gives an empty range.
UTextRange<UTF8> TextOf(const MastheadText256* field) noexcept {
  return field == nullptr ? UTextRange<UTF8>() : UTextRange<UTF8>(field->Text());
}

}  // namespace

UTextRange<UTF8> CertificateChainAuthorizationPolicy::HeaderGatherURL() const noexcept {
  // The header set is tested before the member's address is taken, because without a set there is
  // no member to point at.
  return TextOf(headers_ == nullptr ? nullptr : &headers_->gatherURL);
}

UTextRange<UTF8> CertificateChainAuthorizationPolicy::HeaderSiteName() const noexcept {
  return TextOf(headers_ == nullptr ? nullptr : &headers_->siteName);
}

UTextRange<UTF8> CertificateChainAuthorizationPolicy::HeaderOrganization() const noexcept {
  return TextOf(headers_ == nullptr ? nullptr : &headers_->organization);
}

// One null answer covers a wrong chain length, a missing registrar and a name without the prefix,
// so callers need a single test. With the prefix "ActionSite Registrar:", the name "ActionSite
// Registrar: A" passes and "Site Registration" does not.
const X509* CertificateChainAuthorizationPolicy::SiteUnderRegistrar(
    STACK_OF(X509) * chain, const UTextRange<UTF8>& registrarPrefix) noexcept {
  if (chain == nullptr || sk_X509_num(chain) != 3) return nullptr;
  const X509* registrar = SiteCertificate::RegistrarOf(chain);
  if (registrar == nullptr ||
      !SiteCertificate::SubjectCommonName(registrar).StartsWith(registrarPrefix)) {
    return nullptr;
  }
  return SiteCertificate::SiteCertificateOf(chain);
}
