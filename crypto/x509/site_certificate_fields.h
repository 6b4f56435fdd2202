// The identity fields of a site certificate's subject: besides the usual
// attributes, X.520 name entries (NID 173) whose values begin with a fixed
// prefix. Every reader gives a range into the certificate's own bytes,
// whatever the value's string type, and never throws.
#pragma once

#include <openssl/x509.h>

#include "base/strings/utext_range.h"

namespace SiteCertificate {

// The rest of the first name entry whose value begins with the prefix
// (byte-exact); empty when there is none or the name is null.
UTextRange<UTF8> NameFieldWithPrefix(const X509_NAME* name, const UTextRange<UTF8>& prefix);

// The "GatherURL:", "Sitename:" and "Server:" fields of the subject;
// empty for a null certificate.
UTextRange<UTF8> GatherURLOf(const X509* certificate);
UTextRange<UTF8> SiteNameOf(const X509* certificate);
UTextRange<UTF8> ServerOf(const X509* certificate);

// The first commonName value; empty when absent.
UTextRange<UTF8> SubjectCommonName(const X509* certificate);

// Whether the first commonName begins with "ServerSigningCertificate".
bool IsServerSigningCertificate(const X509* certificate);

}  // namespace SiteCertificate
