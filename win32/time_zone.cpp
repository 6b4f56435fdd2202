#include "win32/time_zone.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <time.h>

#include "win32/environment.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"

namespace win32 {
namespace {

constexpr time_t kDay = 86'400;
// The year is sampled once a week; a transition lies between two samples of
// different state and is then found to the second.
constexpr time_t kSampleStep = 7 * kDay;
constexpr int kSamples = 54;

// What the zone says at one instant.
struct ZoneState {
  long offset = 0;  // seconds east of UTC
  bool daylight = false;
  char name[32] = {};

  bool SameAs(const ZoneState& other) const noexcept {
    return offset == other.offset && daylight == other.daylight;
  }
};

bool ReadState(time_t when, ZoneState& state, tm* broken = nullptr) noexcept {
  tm local{};
  if (localtime_r(&when, &local) == nullptr) return false;
  state.offset = local.tm_gmtoff;
  state.daylight = local.tm_isdst > 0;
  // The zone's abbreviation is copied at once: the C library may free it
  // when the zone data are read again.
  std::memset(state.name, 0, sizeof state.name);
  if (local.tm_zone != nullptr) std::strncpy(state.name, local.tm_zone, sizeof state.name - 1);
  if (broken != nullptr) *broken = local;
  return true;
}

// A change of the zone's state: the first second of the new state, with the
// states on both sides.
struct Transition {
  bool found = false;
  time_t when = 0;
  ZoneState before;
  ZoneState after;
};

// The first second after `from` (whose state is `before`) at which the state
// differs from `before`, given that it differs at `to`.
time_t FindChange(time_t from, time_t to, const ZoneState& before) noexcept {
  while (to - from > 1) {
    const time_t middle = from + (to - from) / 2;
    ZoneState state;
    if (ReadState(middle, state) && state.SameAs(before)) {
      from = middle;
    } else {
      to = middle;
    }
  }
  return to;
}

int DaysInMonth(int year, int month) noexcept {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : kLengths[month - 1];
}

// The rule form of a transition: month, weekday, which occurrence of that
// weekday (5 for the last one in the month) and the time on the clock that
// was in effect before it.
SYSTEMTIME RuleOf(const Transition& transition) noexcept {
  const time_t wallClock = transition.when + transition.before.offset;
  tm broken{};
  gmtime_r(&wallClock, &broken);
  const int month = broken.tm_mon + 1;
  int occurrence = (broken.tm_mday - 1) / 7 + 1;
  if (broken.tm_mday + 7 > DaysInMonth(broken.tm_year + 1900, month)) occurrence = 5;
  SYSTEMTIME rule{};
  rule.wMonth = static_cast<WORD>(month);
  rule.wDayOfWeek = static_cast<WORD>(broken.tm_wday);
  rule.wDay = static_cast<WORD>(occurrence);
  rule.wHour = static_cast<WORD>(broken.tm_hour);
  rule.wMinute = static_cast<WORD>(broken.tm_min);
  rule.wSecond = static_cast<WORD>(broken.tm_sec);
  return rule;
}

void CopyName(WCHAR (&target)[32], const char* name) noexcept {
  for (int i = 0; i < 31 && name[i] != '\0'; ++i) target[i] = static_cast<unsigned char>(name[i]);
}

LONG Minutes(long seconds) noexcept { return static_cast<LONG>(seconds / 60); }

}  // namespace

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* information) noexcept {
  if (information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  if (const int error = TakeFault(FaultPoint::TimeZone)) {
    SetLastErrorFromErrno(error);
    return TIME_ZONE_ID_INVALID;
  }
  {
    // tzset reads TZ; localtime_r reads it only on its first call.
    const std::lock_guard<std::mutex> environment(EnvironmentLock());
    tzset();
  }
  const time_t now = time(nullptr);
  ZoneState current;
  tm local{};
  if (!ReadState(now, current, &local)) {
    SetLastErrorFromErrno(errno);
    return TIME_ZONE_ID_INVALID;
  }

  // Walk the local calendar year of now, week by week, noting the first
  // change into and out of daylight time and the standard and daylight
  // states nearest to now.
  const time_t yearStart =
      now - (static_cast<time_t>(local.tm_yday) * kDay + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  Transition intoDaylight;
  Transition outOfDaylight;
  ZoneState standard = current;
  ZoneState daylight = current;
  bool haveStandard = !current.daylight;
  bool haveDaylight = current.daylight;
  time_t standardDistance = 0;
  time_t daylightDistance = 0;
  ZoneState previous;
  time_t previousWhen = yearStart;
  for (int i = 0; i < kSamples; ++i) {
    const time_t when = yearStart + i * kSampleStep;
    ZoneState state;
    if (!ReadState(when, state)) continue;
    const time_t distance = when < now ? now - when : when - now;
    if (state.daylight && !current.daylight && (!haveDaylight || distance < daylightDistance)) {
      daylight = state;
      haveDaylight = true;
      daylightDistance = distance;
    }
    if (!state.daylight && current.daylight && (!haveStandard || distance < standardDistance)) {
      standard = state;
      haveStandard = true;
      standardDistance = distance;
    }
    if (i > 0 && !state.SameAs(previous) && state.daylight != previous.daylight) {
      Transition& transition = state.daylight ? intoDaylight : outOfDaylight;
      if (!transition.found) {
        transition.found = true;
        transition.when = FindChange(previousWhen, when, previous);
        transition.before = previous;
        ReadState(transition.when, transition.after);
      }
    }
    previous = state;
    previousWhen = when;
  }

  std::memset(information, 0, sizeof *information);
  CopyName(information->StandardName, standard.name);
  if (!haveStandard || !haveDaylight) {
    // No daylight saving time this year: the offset of now is the zone's.
    information->Bias = -Minutes(current.offset);
    return TIME_ZONE_ID_UNKNOWN;
  }
  CopyName(information->DaylightName, daylight.name);
  information->Bias = -Minutes(standard.offset);
  information->DaylightBias = -Minutes(daylight.offset - standard.offset);
  if (intoDaylight.found) information->DaylightDate = RuleOf(intoDaylight);
  if (outOfDaylight.found) information->StandardDate = RuleOf(outOfDaylight);
  // A year in which daylight time began but never ended, or the reverse,
  // still names a rule for the part of the year that is in effect now.
  SYSTEMTIME& rule = current.daylight ? information->DaylightDate : information->StandardDate;
  if (rule.wMonth == 0) {
    rule.wMonth = 1;
    rule.wDay = 1;
  }
  return current.daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

}  // namespace win32
