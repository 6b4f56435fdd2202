// The system's own object identifiers, made known to OpenSSL once per
// process: three certificate and revocation-list extensions under the
// private arc 1.3.6.1.4.1.32473 (.13 client certificate version, .4 indirect
// revocation list, .7 CRL supporting certificates) and the multipleSignatures
// signed attribute 1.2.840.113549.1.9.16.2.28.
#pragma once

#include <openssl/asn1.h>

namespace OpenSSL {

// The NID under which OpenSSL knows the object: the one given to it before
// when this very object was added already, else a new entry in OpenSSL's
// object table (OBJ_add_object). Guarded by the object table's lock. Throws
// AddObjectToOpenSSLTablesFailed, storing nothing.
int AddObjectToOpenSSLTables(const ASN1_OBJECT* object);

// The NIDs of the three private objects, each created and added on the
// first call. Throw ASN1_OBJECT_createFailed and
// AddObjectToOpenSSLTablesFailed.
int ClientCertificateVersionObject();
int IndirectRevocationListObject();
int CRLSupportingCertificatesObject();

// The NID of 1.2.840.113549.1.9.16.2.28. OpenSSL knows that identifier
// already (as id-smime-aa-signatureType) and decodes signed attributes with
// its own NID, so that NID is the answer and no second entry is made; only
// an OpenSSL without it gets the object registered as
// "id-smime-aa-multipleSignatures".
int MultipleSignaturesNID();

// Whether the object is 1.2.840.113549.1.9.16.2.28, by its identifier.
bool IsMultipleSignaturesObject(const ASN1_OBJECT* object) noexcept;

}  // namespace OpenSSL
