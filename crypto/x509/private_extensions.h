// The private certificate and revocation-list extensions: their extension
// methods, registered with OpenSSL so that it decodes their values, and the
// readers of the decoded values.
//
//   client certificate version   INTEGER                 in certificates
//   indirect revocation list     X509_CRL_INFO_LEGACY    in revocation lists
//   CRL supporting certificates  X509Stack               in revocation lists
#pragma once

#include <cstdint>

#include <openssl/x509v3.h>

#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

// X509V3_EXT_add; returns the method's NID. Throws
// RegisterX509ExtensionType_Failed.
int RegisterX509ExtensionType(X509V3_EXT_METHOD* method);

// The extensions' NIDs, with the extension method registered on the first
// call; a failure is tried again by the next call. Throw the failures of
// private_objects.h and RegisterX509ExtensionType_Failed.
int ClientCertificateVersionNID();
int IndirectRevocationListNID();
int CRLSupportingCertificatesNID();

// Registers the three extension methods. OpenSSL's table of extension
// methods has no lock, so the crypto set-up calls this once, before any
// certificate is read; the NID functions then only return the NIDs.
void RegisterPrivateExtensions();

// The value of the certificate's first client-certificate-version
// extension; 0 for a null certificate, without the extension, when it does
// not decode, or for a negative value.
std::int32_t ClientCertificateVersion(const X509* certificate);

// The certificates of the list's first CRL-supporting-certificates
// extension, owned by the caller; empty without one. Throws
// GetCRLSupportingCertificatesFailed for a null list.
X509StackPtr& CRLSupportingCertificates(X509StackPtr& out, const X509_CRL* list);

// Walks the list's indirect-revocation-list extensions: First starts before
// the first extension, Next decodes the next occurrence after the position
// and leaves the position on it (-1 when there is none). The value is empty
// when no further occurrence exists or it does not decode. Throw
// GetVOQIndirectRevocationFailed for a null list.
CRLInfoLegacyPtr& FirstIndirectRevocationList(CRLInfoLegacyPtr& out, const X509_CRL* list,
                                              int& position);
CRLInfoLegacyPtr& NextIndirectRevocationList(CRLInfoLegacyPtr& out, const X509_CRL* list,
                                             int& position);

}  // namespace OpenSSL
