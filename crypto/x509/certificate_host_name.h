// Whether a certificate names a server's host: the host text as a server
// URL carries it, an IPv6 address in brackets or not.
#pragma once

#include <openssl/x509_vfy.h>

#include "base/strings/utext_range.h"

namespace OpenSSL {

// Sets the name a verification expects: the host as an IP address when it
// is one (brackets around an IPv6 address removed), else as a DNS name.
// False when OpenSSL takes neither.
bool SetExpectedHost(X509_VERIFY_PARAM* parameters, const UTextRange<UTF8>& host);

// Whether the certificate's subject alternative names (or, lacking DNS
// names, its common name) match the host as SetExpectedHost reads it. An
// empty host matches nothing.
bool CertificateNamesHost(X509* certificate, const UTextRange<UTF8>& host);

}  // namespace OpenSSL
