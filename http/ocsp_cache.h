// OCSPCache: the process-wide memory of the last revocation status per
// server certificate, believed for a number of hours. An entry belongs to
// one certificate (its issuer and serial number), not to a server name: a
// name may present another certificate on its next connection, and that one
// is checked afresh.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <openssl/types.h>

#include "base/time/time_point.h"
#include "base/sync/critical_section.h"

class OCSPCache {
 public:
  // Statuses: 0 not revoked, 1 revoked, 2 unknown; 16 marks a new entry.
  static constexpr std::int32_t kNotRevoked = 0, kRevoked = 1, kUnknown = 2, kFresh = 16;

  static OCSPCache& Instance();

  // The key of the certificate's entry: the DER of its issuer name followed
  // by the DER of its serial number. Empty when either cannot be encoded.
  static std::string KeyOf(const X509* certificate);

  // How many hours an entry is believed; 0 turns the cache off.
  void SetValidity(std::uint32_t hours);
  std::uint32_t Validity();

  // The stored status under the key while it is younger than the validity;
  // else the entry is removed and the answer is kUnknown. With a validity of
  // 0 the key's entry is removed.
  std::int32_t Lookup(const std::string& key);
  // Finds or makes the key's entry; a status that differs from the stored
  // one replaces it and restamps the entry with the current time.
  void Store(const std::string& key, std::int32_t status);

 private:
  struct Entry {
    std::int32_t status = kFresh;
    TimePoint stored = 0;  // CurrentTime() when the status was set
  };

  CriticalSection lock_;
  std::map<std::string, Entry> entries_;
  std::uint32_t validityHours_ = 6;
};
