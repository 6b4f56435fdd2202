#include "crypto/x509/certificate_host_name.h"

#include <openssl/x509v3.h>

#include <string>

namespace OpenSSL {
namespace {

// The host without the brackets of an IPv6 literal.
std::string BareHost(const UTextRange<UTF8>& host) {
  std::string text(host.begin(), host.end());
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Whether OpenSSL reads the text as an IPv4 or IPv6 address.
bool IsAddress(const std::string& host) {
  ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
  if (address == nullptr) return false;
  ASN1_OCTET_STRING_free(address);
  return true;
}

}  // namespace

bool SetExpectedHost(X509_VERIFY_PARAM* parameters, const UTextRange<UTF8>& host) {
  const std::string bare = BareHost(host);
  if (X509_VERIFY_PARAM_set1_ip_asc(parameters, bare.c_str()) == 1) return true;
  return X509_VERIFY_PARAM_set1_host(parameters, bare.data(), bare.size()) == 1;
}

bool CertificateNamesHost(X509* certificate, const UTextRange<UTF8>& host) {
  if (certificate == nullptr || host.IsEmpty()) return false;
  const std::string bare = BareHost(host);
  if (IsAddress(bare)) return X509_check_ip_asc(certificate, bare.c_str(), 0) == 1;
  return X509_check_host(certificate, bare.data(), bare.size(), 0, nullptr) == 1;
}

}  // namespace OpenSSL
