#include "http/ocsp_cache.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>

#include "base/time/clocks.h"

namespace {

// The DER encoding of the value appended to the key; false when it fails.
template <class T>
bool AppendDER(std::string& key, const T* value, int (*encode)(const T*, unsigned char**)) {
  unsigned char* der = nullptr;
  const int length = encode(value, &der);
  if (length <= 0) return false;
  key.append(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return true;
}

}  // namespace

OCSPCache& OCSPCache::Instance() {
  static OCSPCache cache;
  return cache;
}

std::string OCSPCache::KeyOf(const X509* certificate) {
  std::string key;
  if (certificate == nullptr ||
      !AppendDER<X509_NAME>(key, X509_get_issuer_name(certificate), &i2d_X509_NAME) ||
      !AppendDER<ASN1_INTEGER>(key, X509_get0_serialNumber(certificate), &i2d_ASN1_INTEGER)) {
    return std::string();
  }
  return key;
}

void OCSPCache::SetValidity(std::uint32_t hours) {
  const CriticalSectionLock guard = lock_.Lock();
  validityHours_ = hours;
}

std::uint32_t OCSPCache::Validity() {
  const CriticalSectionLock guard = lock_.Lock();
  return validityHours_;
}

std::int32_t OCSPCache::Lookup(const std::string& key) {
  const CriticalSectionLock guard = lock_.Lock();
  const auto found = entries_.find(key);
  if (found == entries_.end()) return kUnknown;
  const TimePoint limit = static_cast<TimePoint>(validityHours_) * 3600000000LL;
  if (validityHours_ != 0 && CurrentTime() - found->second.stored < limit) {
    return found->second.status;
  }
  entries_.erase(found);
  return kUnknown;
}

void OCSPCache::Store(const std::string& key, std::int32_t status) {
  const CriticalSectionLock guard = lock_.Lock();
  Entry& entry = entries_[key];
  if (entry.status != status) {
    entry.status = status;
    entry.stored = CurrentTime();
  }
}
