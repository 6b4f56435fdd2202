#include "crypto/x509/certificate_host_name.h"

#include <openssl/x509v3.h>

#include <string>

namespace OpenSSL {
namespace {

// How a DNS name is matched against the certificate. A wildcard stands
// only for a whole left-most label ("*.example.test"), never for part of
// one ("a*.example.test"), as curl and browsers read names (RFC 6125
// section 6.4.3). The common name is read as a host name only when the
// certificate has no subject alternative name at all (RFC 6125 section
// 6.4.4): OpenSSL on its own reads it whenever no DNS name is there, so
// that a certificate for an address ("IP:127.0.0.9") would also stand for
// the name in its common name. An extension that is present counts, even
// one OpenSSL cannot read.
unsigned int HostFlags(X509* certificate) {
  unsigned int flags = X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS;
  if (X509_get_ext_by_NID(certificate, NID_subject_alt_name, -1) >= 0) {
    flags |= X509_CHECK_FLAG_NEVER_CHECK_SUBJECT;
  }
  return flags;
}

// The host without the brackets of an IPv6 literal and without the zone of
// an IPv6 address ("%lo", or "%25lo" as a URL writes it): a zone names a
// link of this machine, which no certificate names.
std::string BareHost(const UTextRange<UTF8>& host) {
  std::string text(host.begin(), host.end());
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  if (text.find(':') != std::string::npos) text = text.substr(0, text.find('%'));
  return text;
}

// Whether OpenSSL reads the text as an IPv4 or IPv6 address.
bool IsAddress(const std::string& host) {
  ASN1_OCTET_STRING* address = a2i_IPADDRESS(host.c_str());
  if (address == nullptr) return false;
  ASN1_OCTET_STRING_free(address);
  return true;
}

// A DNS name without one final dot: "localhost." is the absolute form of
// "localhost", the name certificates give.
std::string DNSName(std::string host) {
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

}  // namespace

bool SetExpectedHost(X509_VERIFY_PARAM* parameters, X509* certificate,
                     const UTextRange<UTF8>& host) {
  if (certificate == nullptr) return false;
  const std::string bare = BareHost(host);
  if (IsAddress(bare)) return X509_VERIFY_PARAM_set1_ip_asc(parameters, bare.c_str()) == 1;
  const std::string name = DNSName(bare);
  // OpenSSL takes an empty name for no name to check at all.
  if (name.empty()) return false;
  X509_VERIFY_PARAM_set_hostflags(parameters, HostFlags(certificate));
  return X509_VERIFY_PARAM_set1_host(parameters, name.data(), name.size()) == 1;
}

bool CertificateNamesHost(X509* certificate, const UTextRange<UTF8>& host) {
  if (certificate == nullptr || host.IsEmpty()) return false;
  const std::string bare = BareHost(host);
  if (IsAddress(bare)) return X509_check_ip_asc(certificate, bare.c_str(), 0) == 1;
  const std::string name = DNSName(bare);
  if (name.empty()) return false;
  return X509_check_host(certificate, name.data(), name.size(), HostFlags(certificate),
                         nullptr) == 1;
}

}  // namespace OpenSSL
