// GetTimeZoneInformation over the C library's zone data: the Windows rules of
// well-known zones, the offset in effect now against localtime_r, and its
// failures.
#include "win32/time_zone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "win32/fault_injection.h"
#include "win32/last_error.h"

using namespace win32;

namespace {

// Puts TZ back at scope end, also when an assertion leaves the test early. The constructor changes
// only the environment and does not call tzset.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    if (hadOld_) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library caches the zone, so it must read the restored TZ again.
    tzset();
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

// A yearly change in SYSTEMTIME's day-in-month form: the weekday counts from Sunday as 0, and
// occurrence 5 means the last one in the month. {3, 0, 5, 1} is the last Sunday of March at 1:00.
struct Rule {
  WORD month;
  WORD dayOfWeek;
  WORD occurrence;
  WORD hour;
};

// Narrows unit by unit, which is enough for the ASCII abbreviations expected here.
std::string Text(const WCHAR* name) {
  std::string text;
  for (; *name != 0; ++name) text += static_cast<char>(*name);
  return text;
}

// A year of 0 marks a rule that recurs every year, not a single date.
void ExpectRule(const SYSTEMTIME& date, const Rule& rule) {
  EXPECT_EQ(date.wYear, 0);
  EXPECT_EQ(date.wMonth, rule.month);
  EXPECT_EQ(date.wDayOfWeek, rule.dayOfWeek);
  EXPECT_EQ(date.wDay, rule.occurrence);
  EXPECT_EQ(date.wHour, rule.hour);
  EXPECT_EQ(date.wMinute, 0);
}

// Biases are minutes to add to local time to get UTC, so zones east of Greenwich are negative:
// XYZ-5:45 gives -(5 * 60 + 45) = -345. Each hour is on the clock in force before the change, so
// London enters daylight time at 1:00 and leaves it at 2:00.
TEST(TimeZone, RulesOfKnownZones) {
  struct Row {
    const char* tz;
    bool daylightSaving;
    LONG bias;
    LONG daylightBias;
    Rule daylightDate;
    Rule standardDate;
    const char* standardName;
    const char* daylightName;
  } rows[] = {
      {"UTC", false, 0, 0, {}, {}, "UTC", ""},
      {"Asia/Kolkata", false, -330, 0, {}, {}, "IST", ""},
      {"XYZ-5:45", false, -345, 0, {}, {}, "XYZ", ""},
      {"America/New_York", true, 300, -60, {3, 0, 2, 2}, {11, 0, 1, 2}, "EST", "EDT"},
      {"EST5EDT,M3.2.0,M11.1.0", true, 300, -60, {3, 0, 2, 2}, {11, 0, 1, 2}, "EST", "EDT"},
      {"Europe/London", true, 0, -60, {3, 0, 5, 1}, {10, 0, 5, 2}, "GMT", "BST"},
      {"Europe/Berlin", true, -60, -60, {3, 0, 5, 2}, {10, 0, 5, 3}, "CET", "CEST"},
      // Southern hemisphere: daylight time spans the turn of the year.
      {"Australia/Sydney", true, -600, -60, {10, 0, 1, 2}, {4, 0, 1, 3}, "AEST", "AEDT"},
      {"America/St_Johns", true, 210, -60, {3, 0, 2, 2}, {11, 0, 1, 2}, "NST", "NDT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tz);
    ScopedTimeZone zone(row.tz);
    TIME_ZONE_INFORMATION information{};
    const DWORD id = GetTimeZoneInformation(&information);
    EXPECT_EQ(information.Bias, row.bias);
    EXPECT_EQ(information.StandardBias, 0);
    EXPECT_EQ(Text(information.StandardName), row.standardName);
    EXPECT_EQ(Text(information.DaylightName), row.daylightName);
    if (!row.daylightSaving) {
      EXPECT_EQ(id, TIME_ZONE_ID_UNKNOWN);
      EXPECT_EQ(information.DaylightDate.wMonth, 0);
      EXPECT_EQ(information.StandardDate.wMonth, 0);
      continue;
    }
    // Which of the two ids comes back depends on the date of the run, so either is accepted.
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT) << id;
    EXPECT_EQ(information.DaylightBias, row.daylightBias);
    ExpectRule(information.DaylightDate, row.daylightDate);
    ExpectRule(information.StandardDate, row.standardDate);
  }
}

// Whatever the zone and the season, the bias in effect is the C library's
// offset of now.
TEST(TimeZone, BiasInEffectIsTheOffsetOfNow) {
  for (const char* tz : {"UTC", "America/New_York", "America/Los_Angeles", "Europe/Dublin", "Europe/London",
                         "Australia/Sydney", "Australia/Lord_Howe", "Pacific/Chatham", "Asia/Tehran",
                         "America/Sao_Paulo", "Africa/Casablanca", "Pacific/Kiritimati", "Etc/GMT+12"}) {
    SCOPED_TRACE(tz);
    ScopedTimeZone zone(tz);
    TIME_ZONE_INFORMATION information{};
    const DWORD id = GetTimeZoneInformation(&information);
    LONG bias = information.Bias;
    // The id says which of the two extra biases applies now. New York in summer gives 300 - 60 =
    // 240.
    if (id == TIME_ZONE_ID_DAYLIGHT) {
      EXPECT_NE(information.DaylightDate.wMonth, 0);
      bias += information.DaylightBias;
    } else if (id == TIME_ZONE_ID_STANDARD) {
      EXPECT_NE(information.StandardDate.wMonth, 0);
      bias += information.StandardBias;
    } else {
      EXPECT_EQ(id, TIME_ZONE_ID_UNKNOWN);
    }
    // localtime_r need not read TZ itself, so the zone set above is loaded explicitly.
    tzset();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, hence the sign change and the division: -14400 becomes
    // 240.
    EXPECT_EQ(bias, -local.tm_gmtoff / 60);
    EXPECT_EQ(id == TIME_ZONE_ID_DAYLIGHT, local.tm_isdst > 0);
  }
}

TEST(TimeZone, Failures) {
  SetLastError(0);
  EXPECT_EQ(GetTimeZoneInformation(nullptr), TIME_ZONE_ID_INVALID);
  EXPECT_EQ(GetLastError(), 87u);
  InjectFault(FaultPoint::TimeZone, EOVERFLOW);
  TIME_ZONE_INFORMATION information{};
  EXPECT_EQ(GetTimeZoneInformation(&information), TIME_ZONE_ID_INVALID);
  EXPECT_EQ(GetLastError(), 534u);
  // The injected fault is used up by the call before, so the same call now succeeds.
  EXPECT_NE(GetTimeZoneInformation(&information), TIME_ZONE_ID_INVALID);
}

}  // namespace
