#include "crypto/masthead/certificate_chain_authorization_policy.h"

CertificateChainAuthorizationPolicy::~CertificateChainAuthorizationPolicy() = default;

namespace {

UTextRange<UTF8> TextOf(const MastheadText256* field) noexcept {
  return field == nullptr ? UTextRange<UTF8>() : UTextRange<UTF8>(field->Text());
}

}  // namespace

UTextRange<UTF8> CertificateChainAuthorizationPolicy::HeaderGatherURL() const noexcept {
  return TextOf(headers_ == nullptr ? nullptr : &headers_->gatherURL);
}

UTextRange<UTF8> CertificateChainAuthorizationPolicy::HeaderSiteName() const noexcept {
  return TextOf(headers_ == nullptr ? nullptr : &headers_->siteName);
}

UTextRange<UTF8> CertificateChainAuthorizationPolicy::HeaderOrganization() const noexcept {
  return TextOf(headers_ == nullptr ? nullptr : &headers_->organization);
}
