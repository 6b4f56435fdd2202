// The equivalent-issuer table: pairs of certificates that have the same
// issuer and serial number and differ in their subject names (one site
// certificate issued again with changed subject attributes); the subjects of
// a pair count as one name when certificates are chained. The pairs are
// build-time data (built_in_certificate_data.h), empty by default.
#pragma once

#include <vector>

#include "crypto/openssl/openssl_holders.h"

namespace SiteCertificate {

struct EquivalentIssuerPair {
  OpenSSL::X509Ptr first;
  OpenSSL::X509Ptr second;
};

// The process-wide table, built on first use (the crypto set-up asks for it
// last) and kept to the end of the process. Throws CreateX509Failed when an
// embedded text is no certificate; the next use tries again.
const std::vector<EquivalentIssuerPair>& EquivalentIssuerTable();

}  // namespace SiteCertificate
