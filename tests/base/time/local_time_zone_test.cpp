// The computer's offset from UTC: the bias rules over recorded zone
// information, and the live answer under zones set through TZ, checked
// against the C library's localtime_r.
#include "base/time/local_time_zone.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <string>
#include <thread>

#include "base/errors/windows_error.h"
#include "base/time/date_text.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"

namespace {

// Sets TZ for the test and puts the previous value back afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~ScopedTimeZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

TimeZoneInformationRecord Record(win32::DWORD zoneId, win32::LONG bias, win32::LONG standardBias,
                                 win32::WORD standardMonth, win32::LONG daylightBias, win32::WORD daylightMonth) {
  TimeZoneInformationRecord record{};
  record.zoneId = zoneId;
  record.information.Bias = bias;
  record.information.StandardBias = standardBias;
  record.information.StandardDate.wMonth = standardMonth;
  record.information.DaylightBias = daylightBias;
  record.information.DaylightDate.wMonth = daylightMonth;
  return record;
}

TEST(LocalTimeZone, BiasOfRecordedInformation) {
  struct Row {
    TimeZoneInformationRecord record;
    std::int32_t offsetSeconds;
  } rows[] = {
      {Record(win32::TIME_ZONE_ID_DAYLIGHT, 360, 0, 11, -60, 3), -18'000},
      {Record(win32::TIME_ZONE_ID_DAYLIGHT, 360, 0, 11, -60, 0), -21'600},  // no daylight rule
      {Record(win32::TIME_ZONE_ID_STANDARD, 360, 0, 11, -60, 3), -21'600},
      {Record(win32::TIME_ZONE_ID_STANDARD, 360, 15, 11, -60, 3), -22'500},
      {Record(win32::TIME_ZONE_ID_STANDARD, 360, 15, 0, -60, 3), -21'600},  // no standard rule
      {Record(win32::TIME_ZONE_ID_UNKNOWN, -330, 0, 0, -60, 0), 19'800},
      {Record(win32::TIME_ZONE_ID_INVALID, -60, 10, 10, -60, 3), 3'600},  // neither 1 nor 2
  };
  for (const Row& row : rows) {
    const TimeZone zone = TimeZoneOfBias(TimeZoneBias(row.record));
    EXPECT_EQ(zone.offsetSeconds, row.offsetSeconds) << row.record.zoneId;
    EXPECT_EQ(zone.offsetMicroseconds, std::int64_t{row.offsetSeconds} * 1'000'000);
  }
}

long CLibraryOffsetNow() {
  tzset();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

// Fixed zones give fixed texts; zones with daylight saving time give the
// offset in effect now, whichever half of the year that is.
TEST(LocalTimeZone, FollowsTheTZVariable) {
  struct Row {
    const char* tz;
    const char* epochText;  // FormatTimePoint(0, LocalTimeZone()); null: depends on the date
  } rows[] = {
      {"UTC", "Thu, 01 Jan 1970 00:00:00 +0000"},
      {"Asia/Kolkata", "Thu, 01 Jan 1970 05:30:00 +0530"},
      {"Asia/Kathmandu", "Thu, 01 Jan 1970 05:45:00 +0545"},
      {"Pacific/Honolulu", "Wed, 31 Dec 1969 14:00:00 -1000"},
      {"IST-5:30", "Thu, 01 Jan 1970 05:30:00 +0530"},
      {"America/New_York", nullptr},
      {"EST5EDT,M3.2.0,M11.1.0", nullptr},
      {"Europe/London", nullptr},
      {"Europe/Dublin", nullptr},
      {"Australia/Sydney", nullptr},
      {"America/St_Johns", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tz);
    ScopedTimeZone zone(row.tz);
    const TimeZone local = LocalTimeZone();
    EXPECT_EQ(local.offsetSeconds, CLibraryOffsetNow());
    EXPECT_EQ(local.offsetMicroseconds, std::int64_t{local.offsetSeconds} * 1'000'000);
    if (row.epochText != nullptr) {
      const ConstData<31> text = FormatTimePoint(0, local);
      EXPECT_EQ(std::string(text.Text().begin(), text.Text().end()), row.epochText);
    }
  }
}

// New York is 5 or 4 hours behind UTC, and the text of an instant shows the
// zone of now.
TEST(LocalTimeZone, NewYorkTextCarriesTheCurrentOffset) {
  ScopedTimeZone zone("America/New_York");
  const TimeZone local = LocalTimeZone();
  ASSERT_TRUE(local.offsetSeconds == -18'000 || local.offsetSeconds == -14'400) << local.offsetSeconds;
  const ConstData<31> text = FormatTimePoint(1'797'291'860'000'000, local);
  EXPECT_EQ(std::string(text.Text().begin(), text.Text().end()),
            local.offsetSeconds == -18'000 ? "Mon, 14 Dec 2026 18:44:20 -0500" : "Mon, 14 Dec 2026 19:44:20 -0400");
}

// A failing zone query throws Windows::Error with the query's code, and the
// lock is free again afterwards, for this thread and any other.
TEST(LocalTimeZone, FailureThrowsAndReleasesTheLock) {
  ScopedTimeZone zone("Asia/Kolkata");
  win32::InjectFault(win32::FaultPoint::TimeZone, EOVERFLOW);
  try {
    LocalTimeZone();
    ADD_FAILURE() << "no exception";
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), 534u);
  }
  EXPECT_EQ(ReadTimeZoneInformation().information.Bias, -330);
  std::future<std::int32_t> other = std::async(std::launch::async, [] { return LocalTimeZone().offsetSeconds; });
  ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(other.get(), 19'800);
  win32::ClearFaults();
}

}  // namespace
