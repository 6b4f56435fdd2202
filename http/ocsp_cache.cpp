/*
 * Keeps revocation statuses in a map whose lock also guards the clocks and the validity. KeyOf
 * makes the key that Lookup and Store take. Lookup answers kUnknown alike for a missing entry, an
 * expired one and a stored unknown status.
 */
#include "http/ocsp_cache.h"

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>

#include "base/time/clocks.h"

namespace {

// The DER encoding of the value appended to the key; false when it fails.
template <class T>
bool AppendDER(std::string& key, const T* value, int (*encode)(const T*, unsigned char**)) {
  // A null pointer makes the encoder allocate the buffer, which is freed here once the key has its
  // copy.
  unsigned char* der = nullptr;
  const int length = encode(value, &der);
  if (length <= 0) return false;
  key.append(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return true;
}

}  // namespace

void OCSPCache::Period::Narrow(TimePoint start, TimePoint end) noexcept {
  if (start > from) from = start;
  if (end < until) until = end;
}

OCSPCache::OCSPCache() noexcept : clocks_{&CurrentTime, &CurrentMonotonicTime} {}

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
  // DER carries its own lengths, so issuer and serial number need no separator.
  return key;
}

void OCSPCache::UseClocks(Clocks clocks) {
  const CriticalSectionLock guard = lock_.Lock();
  clocks_ = clocks;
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
  const Entry& entry = found->second;
  // Every number of hours fits in microseconds as an unsigned 64-bit value
  // (2^32 hours are under 2^44 seconds), where a signed product overflows
  // from 2562047789 hours on; an age below zero counts as new.
  const std::uint64_t limit = std::uint64_t{validityHours_} * 3600000000ULL;
  const std::int64_t age = clocks_.steady() - entry.stored;
  // With 6 hours the limit is 21600000000 microseconds; an age of exactly that is too old, while
  // both ends of the period still count.
  if (validityHours_ != 0 && (age < 0 || static_cast<std::uint64_t>(age) < limit)) {
    const TimePoint now = clocks_.wall();
    if (entry.period.from <= now && now <= entry.period.until) return entry.status;
  }
  entries_.erase(found);
  return kUnknown;
}

void OCSPCache::Store(const std::string& key, std::int32_t status, const Period& period) {
  const CriticalSectionLock guard = lock_.Lock();
  Entry& entry = entries_[key];
  // A new entry holds kFresh, which differs from statuses 0 to 2, so their first store fills it.
  // Storing the same status again keeps the old stamp and period and does not prolong the entry.
  if (entry.status != status) {
    entry.status = status;
    entry.stored = clocks_.steady();
    entry.period = period;
  }
}
