/*
 * Restores a header set's defaults and condenses its three FIPS fields into one level.
 */
#include "crypto/masthead/masthead_header_set.h"

namespace {

constexpr std::int64_t kOneDayMicroseconds = 86400LL * 1000000;

}  // namespace

void MastheadHeaderSet::Reset() {
  // The reference version must survive the reset, so it is saved across the whole-object
  // assignment.
  std::int32_t reference = referenceMastheadVersion;
  *this = MastheadHeaderSet();
  referenceMastheadVersion = reference;
  updateFrequency = kOneDayMicroseconds;
}

int MastheadHeaderSet::FipsLevel() const noexcept {
  // The strictest demand is tested first and wins: strict and plain together give 3.
  if (requireFIPS1403Strict != 0) return 3;
  if (requireFIPS1403Approved != 0) return 2;
  return requireFIPS != 0 ? 1 : 0;
}
