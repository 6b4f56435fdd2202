/*
 * Teaches OpenSSL three private extension types and reads their values from certificates and
 * revocation lists. Each type has a function that registers its method on the first call and
 * returns the NID from then on. The readers get their NID through these functions, so they work
 * even when the types were not registered up front. Decoding then runs through the callbacks in
 * the registered method.
 */
#include "crypto/x509/private_extensions.h"

#include <limits>

#include "crypto/openssl/openssl_errors.h"
#include "crypto/x509/private_extension_types.h"
#include "crypto/x509/private_objects.h"

namespace OpenSSL {
namespace {

// With no ASN.1 item set, OpenSSL uses the four callbacks for making, freeing, decoding and
// encoding. The remaining members stay null from the value initialisation, so the type has no text
// conversions.
X509V3_EXT_METHOD MethodFor(int nid, X509V3_EXT_NEW make, X509V3_EXT_FREE free,
                            X509V3_EXT_D2I decode, X509V3_EXT_I2D encode) {
  X509V3_EXT_METHOD method{};
  method.ext_nid = nid;
  method.ext_flags = 0;
  method.it = nullptr;
  method.ext_new = make;
  method.ext_free = free;
  method.d2i = decode;
  method.i2d = encode;
  return method;
}

// OpenSSL keeps a pointer to the method for the rest of the process, so it
// lives in a function-local static; a failed registration leaves the second
// static unset and is tried again.
int Register(X509V3_EXT_METHOD& method) { return RegisterX509ExtensionType(&method); }

}  // namespace

// The method must outlive its registration, since OpenSSL stores the pointer and not a copy.
int RegisterX509ExtensionType(X509V3_EXT_METHOD* method) {
  if (X509V3_EXT_add(method) == 0) throw RegisterX509ExtensionType_Failed();
  return method->ext_nid;
}

// The method static comes before the NID static because registration takes its address. The
// lambdas capture nothing, which lets them convert to the plain function pointers OpenSSL expects.
int ClientCertificateVersionNID() {
  static X509V3_EXT_METHOD method = MethodFor(
      ClientCertificateVersionObject(), [] { return static_cast<void*>(ASN1_INTEGER_new()); },
      [](void* value) { ASN1_INTEGER_free(static_cast<ASN1_INTEGER*>(value)); },
      [](void* out, const unsigned char** in, long length) {
        return static_cast<void*>(d2i_ASN1_INTEGER(static_cast<ASN1_INTEGER**>(out), in, length));
      },
      [](const void* value, unsigned char** out) {
        return i2d_ASN1_INTEGER(static_cast<const ASN1_INTEGER*>(value), out);
      });
  static const int nid = Register(method);
  return nid;
}

int IndirectRevocationListNID() {
  static X509V3_EXT_METHOD method = MethodFor(
      IndirectRevocationListObject(), [] { return static_cast<void*>(NewCRLInfoLegacy()); },
      [](void* value) { FreeCRLInfoLegacy(static_cast<X509_CRL_INFO_LEGACY*>(value)); },
      [](void* out, const unsigned char** in, long length) {
        return static_cast<void*>(
            DecodeCRLInfoLegacy(static_cast<X509_CRL_INFO_LEGACY**>(out), in, length));
      },
      [](const void* value, unsigned char** out) {
        return EncodeCRLInfoLegacy(static_cast<const X509_CRL_INFO_LEGACY*>(value), out);
      });
  static const int nid = Register(method);
  return nid;
}

int CRLSupportingCertificatesNID() {
  // The free callback releases the certificates as well as the stack, because decoding creates
  // both.
  static X509V3_EXT_METHOD method = MethodFor(
      CRLSupportingCertificatesObject(), [] { return static_cast<void*>(sk_X509_new_null()); },
      [](void* value) { sk_X509_pop_free(static_cast<STACK_OF(X509)*>(value), X509_free); },
      [](void* out, const unsigned char** in, long length) {
        return static_cast<void*>(DecodeX509Stack(static_cast<STACK_OF(X509)**>(out), in, length));
      },
      [](const void* value, unsigned char** out) {
        return EncodeX509Stack(static_cast<const STACK_OF(X509)*>(value), out);
      });
  static const int nid = Register(method);
  return nid;
}

// The returned NIDs are not needed here; the calls are made for the registration they cause, and
// repeating them registers nothing again.
void RegisterPrivateExtensions() {
  ClientCertificateVersionNID();
  IndirectRevocationListNID();
  CRLSupportingCertificatesNID();
}

// Each reader searches from position -1: without a position OpenSSL finds
// nothing when the extension occurs twice, and the first occurrence counts.
std::int32_t ClientCertificateVersion(const X509* certificate) {
  if (certificate == nullptr) return 0;
  const ErrorQueueScope scope;  // an extension that does not decode counts as none
  int position = -1;
  ASN1IntegerPtr value(static_cast<ASN1_INTEGER*>(
      X509_get_ext_d2i(certificate, ClientCertificateVersionNID(), nullptr, &position)));
  if (!value) return 0;
  const long number = ASN1_INTEGER_get(value.Get());
  // Zero and negative numbers count as no version. That includes the -1 which ASN1_INTEGER_get
  // returns for a value that does not fit in a long.
  if (number <= 0) return 0;
  // Where long has 64 bits, a larger number is capped instead of wrapping in the cast: 3000000000
  // gives 2147483647.
  if (number > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(number);
}

X509StackPtr& CRLSupportingCertificates(X509StackPtr& out, const X509_CRL* list) {
  if (list == nullptr) throw GetCRLSupportingCertificatesFailed();
  const ErrorQueueScope scope;
  int position = -1;
  // Whatever out held before is replaced, also when nothing is found: a list without the
  // extension, or with one that does not decode, leaves it null.
  out.Reset(static_cast<STACK_OF(X509)*>(
      X509_CRL_get_ext_d2i(list, CRLSupportingCertificatesNID(), nullptr, &position)));
  return out;
}

CRLInfoLegacyPtr& FirstIndirectRevocationList(CRLInfoLegacyPtr& out, const X509_CRL* list,
                                              int& position) {
  // Starting at -1 makes the search begin with extension 0, whatever the caller's variable held.
  position = -1;
  return NextIndirectRevocationList(out, list, position);
}

CRLInfoLegacyPtr& NextIndirectRevocationList(CRLInfoLegacyPtr& out, const X509_CRL* list,
                                             int& position) {
  if (list == nullptr) throw GetVOQIndirectRevocationFailed();
  const ErrorQueueScope scope;
  // The search resumes after position and stores there the index it finds. With such extensions at
  // 2 and 5, position goes from -1 to 2, to 5 and back to -1, after which another call would start
  // over. A null result with position at 0 or above means that the extension was found but did not
  // decode, and the next call moves past it.
  out.Reset(static_cast<X509_CRL_INFO_LEGACY*>(
      X509_CRL_get_ext_d2i(list, IndirectRevocationListNID(), nullptr, &position)));
  return out;
}

}  // namespace OpenSSL
