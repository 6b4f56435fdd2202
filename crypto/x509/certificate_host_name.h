// Whether a certificate names a server's host: the host text as a server
// URL carries it, an IPv6 address in brackets or not.
#pragma once

#include <openssl/x509_vfy.h>

#include "base/strings/utext_range.h"

namespace OpenSSL {

// Sets the name a verification of the certificate expects: the host as an
// IP address when it is one (brackets around an IPv6 address and its zone,
// "%lo" or "%25lo", removed), else as a DNS name without one final dot
// ("localhost." is "localhost"), in which a wildcard matches only a whole
// left-most label (X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS) and the common
// name counts only for a certificate without subject alternative names.
// An address is matched only against the address names. False when OpenSSL
// takes neither, for a host that leaves no name ("", "[]", ".") and for no
// certificate.
bool SetExpectedHost(X509_VERIFY_PARAM* parameters, X509* certificate,
                     const UTextRange<UTF8>& host);

// Whether the certificate's subject alternative names (or, when it has
// none at all, its common name) match the host as SetExpectedHost reads
// it. An empty host matches nothing.
bool CertificateNamesHost(X509* certificate, const UTextRange<UTF8>& host);

}  // namespace OpenSSL
