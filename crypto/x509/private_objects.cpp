/*
 * Gives each identifier one NID in OpenSSL's process-wide object table, however often it is asked
 * for. The three private identifiers are each built once as a function-local static and passed to
 * AddObjectToOpenSSLTables, which registers an object only when its locked map does not hold that
 * pointer yet. The multipleSignatures identifier takes another path: OpenSSL is asked for it
 * first, and registration is the fallback.
 */
#include "crypto/x509/private_objects.h"

#include <cstdint>
#include <map>

#include <openssl/objects.h>

#include "crypto/openssl/openssl_errors.h"
#include "base/sync/critical_section.h"
#include "base/sync/locked_access.h"

namespace OpenSSL {
namespace {

// The objects added to OpenSSL's tables with the NIDs OpenSSL gave them.
// Built on first use and kept to the end of the process; the objects
// themselves belong to OpenSSL's tables from then on.
class ObjectTable {
 public:
  static LockedAccess<std::map<const ASN1_OBJECT*, int>> Lock() {
    static ObjectTable table;
    CriticalSectionLock held = table.lock_.Lock();
    return LockedAccess<std::map<const ASN1_OBJECT*, int>>(&table.nids_, std::move(held));
  }

 private:
  CriticalSection lock_;
  // Keyed by address, not by content: an object must stay allocated once added, or another object
  // at the reused address would be given its NID.
  std::map<const ASN1_OBJECT*, int> nids_;
};

// The content octets of the identifiers: the private arc 1.3.6.1.4.1.32473
// followed by one octet for the last arc, and 1.2.840.113549.1.9.16.2.28.
constexpr std::uint8_t kPrivateArc[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59};
constexpr std::uint8_t kMultipleSignatures[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D,
                                                0x01, 0x09, 0x10, 0x02, 0x1C};

// One octet carries a last arc only up to 127; a larger one needs several base-128 octets. The
// local buffer may end with the call because ASN1_OBJECT_create copies octets and names. A null
// result is passed on for AddPrivateObject to report.
ASN1_OBJECT* CreatePrivateObject(std::uint8_t lastArc, const char* shortName,
                                 const char* longName) {
  std::uint8_t octets[sizeof kPrivateArc + 1];
  for (std::size_t i = 0; i < sizeof kPrivateArc; ++i) octets[i] = kPrivateArc[i];
  octets[sizeof kPrivateArc] = lastArc;
  return ASN1_OBJECT_create(OBJ_new_nid(1), octets, static_cast<int>(sizeof octets), shortName,
                            longName);
}

int AddPrivateObject(const ASN1_OBJECT* object) {
  if (object == nullptr) throw ASN1_OBJECT_createFailed();
  return AddObjectToOpenSSLTables(object);
}

// The identifier alone, without a NID: what OpenSSL's table is asked with.
const ASN1_OBJECT* MultipleSignaturesIdentifier() {
  // NID_undef matters here: OBJ_obj2nid returns a NID already set in the object without searching,
  // and looks up by octets only an object that has none.
  static const ASN1_OBJECT* const object =
      ASN1_OBJECT_create(NID_undef, const_cast<std::uint8_t*>(kMultipleSignatures),
                         static_cast<int>(sizeof kMultipleSignatures), nullptr, nullptr);
  return object;
}

}  // namespace

int AddObjectToOpenSSLTables(const ASN1_OBJECT* object) {
  // Held across search, registration and insertion, so that two threads cannot both register the
  // same object.
  auto table = ObjectTable::Lock();
  const auto found = table->find(object);
  if (found != table->end()) return found->second;
  const int nid = OBJ_add_object(object);
  if (nid == NID_undef) throw AddObjectToOpenSSLTablesFailed();
  // Reached only after a successful registration, so a failure leaves no entry and the next call
  // tries again.
  table->emplace(object, nid);
  return nid;
}

int ClientCertificateVersionObject() {
  static ASN1_OBJECT* const object =
      CreatePrivateObject(0x0D, "voq client certificate version", "VOQ Client Certificate Version");
  return AddPrivateObject(object);
}

int IndirectRevocationListObject() {
  static ASN1_OBJECT* const object =
      CreatePrivateObject(0x04, "voq indirect revocation list", "VOQ Indirect Revocation List");
  return AddPrivateObject(object);
}

int CRLSupportingCertificatesObject() {
  static ASN1_OBJECT* const object = CreatePrivateObject(0x07, "voq crl supporting certificates",
                                                         "VOQ CRL Supporting Certificates");
  return AddPrivateObject(object);
}

int MultipleSignaturesNID() {
  const ASN1_OBJECT* identifier = MultipleSignaturesIdentifier();
  if (identifier == nullptr) throw ASN1_OBJECT_createFailed();
  const int known = OBJ_obj2nid(identifier);
  if (known != NID_undef) return known;
  // Once this object is registered, the lookup above finds it and later calls return before this
  // point.
  static ASN1_OBJECT* const object =
      ASN1_OBJECT_create(OBJ_new_nid(1), const_cast<std::uint8_t*>(kMultipleSignatures),
                         static_cast<int>(sizeof kMultipleSignatures),
                         "id-smime-aa-multipleSignatures", "id-smime-aa-multipleSignatures");
  if (object == nullptr) throw ASN1_OBJECT_createFailed();
  return AddObjectToOpenSSLTables(object);
}

bool IsMultipleSignaturesObject(const ASN1_OBJECT* object) noexcept {
  const ASN1_OBJECT* identifier = MultipleSignaturesIdentifier();
  // Compares the octets, not the NIDs, so an object decoded without a NID matches too.
  return object != nullptr && identifier != nullptr && OBJ_cmp(object, identifier) == 0;
}

}  // namespace OpenSSL
