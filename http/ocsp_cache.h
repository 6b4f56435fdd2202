// OCSPCache: the process-wide memory of the last revocation status per
// server, believed for a number of hours.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/time/time_point.h"
#include "base/sync/critical_section.h"

class OCSPCache {
 public:
  // Statuses: 0 not revoked, 1 revoked, 2 unknown; 16 marks a new entry.
  static constexpr std::int32_t kNotRevoked = 0, kRevoked = 1, kUnknown = 2, kFresh = 16;

  static OCSPCache& Instance();

  // How many hours an entry is believed; 0 turns the cache off.
  void SetValidity(std::uint32_t hours);
  std::uint32_t Validity();

  // The stored status of the server while it is younger than the validity;
  // else the entry is removed and the answer is kUnknown. With a validity of
  // 0 every entry of the server is removed.
  std::int32_t Lookup(const std::string& server);
  // Finds or makes the server's entry; a status that differs from the
  // stored one replaces it and restamps the entry with the current time.
  void Store(const std::string& server, std::int32_t status);

 private:
  struct Entry {
    std::int32_t status = kFresh;
    TimePoint stored = 0;  // CurrentTime() when the status was set
  };

  CriticalSection lock_;
  std::map<std::string, Entry> entries_;
  std::uint32_t validityHours_ = 6;
};
