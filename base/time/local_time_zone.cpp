/*
 * Turns the system's time zone answer into a fixed offset from UTC. LocalTimeZone chains the
 * steps: read the answer, pick the bias in effect, then flip its sign. Only the read touches
 * shared state, the one record behind its own lock; the other two steps compute from their
 * arguments alone.
 */
#include "base/time/local_time_zone.h"

#include <cstring>

#include "base/errors/windows_error.h"
#include "base/sync/critical_section.h"
#include "win32/last_error.h"

namespace {

struct SharedTimeZoneRecord {
  CriticalSection lock;
  TimeZoneInformationRecord record{};
};

SharedTimeZoneRecord& TheTimeZoneRecord() {
  static SharedTimeZoneRecord shared;
  return shared;
}

}  // namespace

TimeZoneInformationRecord ReadTimeZoneInformation() {
  SharedTimeZoneRecord& shared = TheTimeZoneRecord();
  shared.lock.Enter();
  CriticalSectionGuard guard(shared.lock);
  // Filled as a local and stored only after the check, so a throw cannot leave the shared record
  // half updated.
  win32::TIME_ZONE_INFORMATION information;
  std::memset(&information, 0, sizeof information);
  const win32::DWORD zoneId = win32::GetTimeZoneInformation(&information);
  if (zoneId == win32::TIME_ZONE_ID_INVALID) Windows::ThrowLastError();
  shared.record.zoneId = zoneId;
  shared.record.information = information;
  return shared.record;
}

std::int32_t TimeZoneBias(const TimeZoneInformationRecord& record) noexcept {
  const win32::TIME_ZONE_INFORMATION& information = record.information;
  std::int64_t bias = information.Bias;
  // With Bias 360 and DaylightBias -60, daylight time gives 300, which TimeZoneOfBias turns into
  // -18,000 seconds.
  if (record.zoneId == win32::TIME_ZONE_ID_DAYLIGHT && information.DaylightDate.wMonth != 0) {
    bias += information.DaylightBias;
  } else if (record.zoneId == win32::TIME_ZONE_ID_STANDARD && information.StandardDate.wMonth != 0) {
    bias += information.StandardBias;
  }
  return static_cast<std::int32_t>(bias);
}

TimeZone TimeZoneOfBias(std::int32_t biasMinutes) noexcept {
  return TimeZone::FromSeconds(static_cast<std::int32_t>(-std::int64_t{biasMinutes} * 60));
}

TimeZone LocalTimeZone() { return TimeZoneOfBias(TimeZoneBias(ReadTimeZoneInformation())); }
