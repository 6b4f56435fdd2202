// OCSPCache: the process-wide memory of the last revocation status per
// server certificate, believed for a number of hours and never past the
// validity period of the OCSP answers it came from. An entry belongs to one
// certificate (its issuer and serial number), not to a server name: a name
// may present another certificate on its next connection, and that one is
// checked afresh.
#pragma once

#include <cstdint>
#include <limits>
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

  // The wall-clock instants (microseconds since 1970 UTC) between which the
  // answers behind a status hold, clock skew included: from the latest
  // thisUpdate to the earliest nextUpdate of the answers. A status no answer
  // stands behind (a self-signed certificate, no responder named) and an
  // answer without a nextUpdate leave the ends open.
  struct Period {
    TimePoint from = std::numeric_limits<TimePoint>::min();
    TimePoint until = std::numeric_limits<TimePoint>::max();

    // Narrows the period to the part it shares with [from, until].
    void Narrow(TimePoint from, TimePoint until) noexcept;
  };

  // The clocks the entries are judged by: the wall clock (microseconds since
  // 1970 UTC) for their answers' periods and a steady clock (microseconds,
  // never decreasing) for their age.
  struct Clocks {
    TimePoint (*wall)();
    std::int64_t (*steady)();
  };

  // With CurrentTime and CurrentMonotonicTime.
  OCSPCache() noexcept;
  OCSPCache(const OCSPCache&) = delete;
  OCSPCache& operator=(const OCSPCache&) = delete;

  // Judges the entries by other clocks from now on: for tests, which move
  // them as the system's clocks may move.
  void UseClocks(Clocks clocks);

  // How many hours an entry is believed; 0 turns the cache off.
  void SetValidity(std::uint32_t hours);
  std::uint32_t Validity();

  // The stored status under the key while it is younger than the validity
  // on the steady clock and the wall clock lies within its period; else the
  // entry is removed and the answer is kUnknown. With a validity of 0 the
  // key's entry is removed.
  std::int32_t Lookup(const std::string& key);
  // Finds or makes the key's entry; a status that differs from the stored
  // one replaces it with its period and restamps the entry with the current
  // time of the steady clock.
  void Store(const std::string& key, std::int32_t status, const Period& period);
  // The same with the open period of a status no answer stands behind.
  void Store(const std::string& key, std::int32_t status) { Store(key, status, Period()); }

 private:
  struct Entry {
    std::int32_t status = kFresh;
    std::int64_t stored = 0;  // the steady clock when the status was set
    Period period;
  };

  Clocks clocks_;
  CriticalSection lock_;
  std::map<std::string, Entry> entries_;
  std::uint32_t validityHours_ = 6;
};
