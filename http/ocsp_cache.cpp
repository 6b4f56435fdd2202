#include "http/ocsp_cache.h"

#include "base/time/clocks.h"

OCSPCache& OCSPCache::Instance() {
  static OCSPCache cache;
  return cache;
}

void OCSPCache::SetValidity(std::uint32_t hours) {
  const CriticalSectionLock guard = lock_.Lock();
  validityHours_ = hours;
}

std::uint32_t OCSPCache::Validity() {
  const CriticalSectionLock guard = lock_.Lock();
  return validityHours_;
}

std::int32_t OCSPCache::Lookup(const std::string& server) {
  const CriticalSectionLock guard = lock_.Lock();
  const auto found = entries_.find(server);
  if (found == entries_.end()) return kUnknown;
  const TimePoint limit = static_cast<TimePoint>(validityHours_) * 3600000000LL;
  if (validityHours_ != 0 && CurrentTime() - found->second.stored < limit) {
    return found->second.status;
  }
  entries_.erase(found);
  return kUnknown;
}

void OCSPCache::Store(const std::string& server, std::int32_t status) {
  const CriticalSectionLock guard = lock_.Lock();
  Entry& entry = entries_[server];
  if (entry.status != status) {
    entry.status = status;
    entry.stored = CurrentTime();
  }
}
