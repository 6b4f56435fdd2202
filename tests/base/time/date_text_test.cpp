// The date text: the exact bytes for known instants and zones, the C
// library's calendar as the reference across the years, and what happens when
// the text outgrows its 31 bytes.
#include "base/time/date_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <ctime>
#include <limits>
#include <random>
#include <string>

#include "base/errors/data_overflow.h"

namespace {

std::string Str(const ConstData<31>& text) { return std::string(text.Text().begin(), text.Text().end()); }

TEST(DateText, KnownInstantsAndZones) {
  struct Row {
    TimePoint instant;
    std::int32_t offset;
    const char* text;
  } rows[] = {
      {0, 0, "Thu, 01 Jan 1970 00:00:00 +0000"},
      {1'797'291'860'000'000, -21'600, "Mon, 14 Dec 2026 17:44:20 -0600"},
      {0, 19'800, "Thu, 01 Jan 1970 05:30:00 +0530"},
      {0, -45, "Wed, 31 Dec 1969 23:59:15 -0000"},  // seconds of the offset are dropped
      {951'782'400'000'000, 0, "Tue, 29 Feb 2000 00:00:00 +0000"},
      {-2'203'891'200'000'000, 0, "Thu, 01 Mar 1900 00:00:00 +0000"},
      {-62'167'219'200'000'000, 0, "Sat, 01 Jan 0000 00:00:00 +0000"},
      {-59'042'995'200'000'000, 0, "Thu, 01 Jan 0099 00:00:00 +0000"},
      {253'402'300'799'000'000, 50'400, "Sat, 01 Jan 10000 13:59:59 +140"},
      {1'700'000'000'000'000, -34'200, "Tue, 14 Nov 2023 12:43:20 -0930"},
      {1'700'000'000'000'000, 20'700, "Wed, 15 Nov 2023 03:58:20 +0545"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Str(FormatTimePoint(row.instant, TimeZone::FromSeconds(row.offset))), row.text)
        << row.instant << " " << row.offset;
  }
}

// The text of a five-digit year fills all 31 bytes and loses the last digit
// of the zone; a ten-digit year finds no room for the space before the zone.
TEST(DateText, LongYearsOutgrowTheText) {
  const DateTime year10000(Date{1, 1, 10000}, TimeOfDay{0, 0, 0}, TimeZone{0, 0});
  const ConstData<31> text = FormatDateTime(year10000);
  EXPECT_EQ(Str(text), "Sat, 01 Jan 10000 00:00:00 +000");
  EXPECT_EQ(text.Length(), 31u);
  const DateTime tenDigits(Date{1, 1, 1'000'000'000}, TimeOfDay{0, 0, 0}, TimeZone{0, 0});
  EXPECT_THROW(FormatDateTime(tenDigits), DataOverflow);
  const DateTime largestYear(Date{1, 1, -1}, TimeOfDay{0, 0, 0}, TimeZone{0, 0});
  EXPECT_THROW(FormatDateTime(largestYear), DataOverflow);
}

// What a text keeps of an instant: its own date and time while the local year
// lies in 0 to 9999, else the nearest end of those years, in the same zone.
TEST(DateText, KeptDateTimeStaysWithinTheYearsOfTheText) {
  constexpr TimePoint kMax = std::numeric_limits<TimePoint>::max();
  constexpr TimePoint kMin = std::numeric_limits<TimePoint>::min();
  struct Row {
    TimePoint instant;
    std::int32_t offset;
    const char* text;
  } rows[] = {
      {253'402'300'799'000'000, 0, "Fri, 31 Dec 9999 23:59:59 +0000"},
      {253'402'300'799'999'999, 0, "Fri, 31 Dec 9999 23:59:59 +0000"},
      {253'402'300'800'000'000, 0, "Fri, 31 Dec 9999 23:59:59 +0000"},
      {253'402'300'799'000'000, -3'600, "Fri, 31 Dec 9999 22:59:59 -0100"},
      {253'402'300'799'000'000, 50'400, "Fri, 31 Dec 9999 23:59:59 +1400"},
      {kMax, 32'400, "Fri, 31 Dec 9999 23:59:59 +0900"},
      {-62'167'219'200'000'000, 0, "Sat, 01 Jan 0000 00:00:00 +0000"},
      {-62'167'219'201'000'000, 0, "Sat, 01 Jan 0000 00:00:00 +0000"},
      {-62'167'219'201'000'000, 3'600, "Sat, 01 Jan 0000 00:59:59 +0100"},
      {-62'167'219'200'000'000, -3'600, "Sat, 01 Jan 0000 00:00:00 -0100"},
      {kMin, -36'000, "Sat, 01 Jan 0000 00:00:00 -1000"},
      {1'797'291'860'000'000, -21'600, "Mon, 14 Dec 2026 17:44:20 -0600"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Str(FormatDateTime(KeptDateTime(row.instant, TimeZone::FromSeconds(row.offset)))),
              row.text)
        << row.instant << " " << row.offset;
  }
}

// Each piece on its own: names and numbers are cut at the end of the room, a
// separator or the zone sign without room throws.
TEST(DateText, PiecesInSmallRooms) {
  struct Row {
    int room;
    const char* written;  // null: DataOverflow
  } dateRows[] = {
      {0, nullptr},  {2, nullptr},  {3, nullptr},  {6, nullptr},  {11, nullptr},
      {12, "Tue, 29 Feb "},  {14, "Tue, 29 Feb 20"},  {17, "Tue, 29 Feb 2000"},
  };
  for (const Row& row : dateRows) {
    std::uint8_t buffer[32] = {};
    ByteCursor out{buffer, buffer + row.room};
    if (row.written == nullptr) {
      EXPECT_THROW(FormatDate(out, Date{29, 2, 2000}), DataOverflow) << row.room;
    } else {
      FormatDate(out, Date{29, 2, 2000});
      EXPECT_EQ(std::string(buffer, out.position), row.written) << row.room;
    }
  }
  struct ZoneRow {
    std::int32_t offset;
    int room;
    const char* written;
  } zoneRows[] = {
      {-21'600, 5, "-0600"},
      {-21'600, 3, "-06"},
      {-21'600, 0, nullptr},
      {3'599, 5, "+0059"},
      {std::numeric_limits<std::int32_t>::min(), 12, "-59652314"},  // 596523 hours, 14 minutes
      {std::numeric_limits<std::int32_t>::max(), 12, "+59652314"},
  };
  for (const ZoneRow& row : zoneRows) {
    std::uint8_t buffer[32] = {};
    ByteCursor out{buffer, buffer + row.room};
    if (row.written == nullptr) {
      EXPECT_THROW(FormatZoneOffset(out, TimeZone::FromSeconds(row.offset)), DataOverflow);
    } else {
      FormatZoneOffset(out, TimeZone::FromSeconds(row.offset));
      EXPECT_EQ(std::string(buffer, out.position), row.written) << row.offset;
    }
  }
  std::uint8_t buffer[8] = {};
  ByteCursor out{buffer, buffer + 4};
  EXPECT_THROW(FormatTimeOfDay(out, TimeOfDay{7, 5, 3}), DataOverflow);
  ByteCursor exact{buffer, buffer + 8};
  FormatTimeOfDay(exact, TimeOfDay{7, 5, 3});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), "07:05:03");
}

// The text for instants across years 0 to 9999 and zones of whole minutes,
// composed independently from gmtime_r's fields.
TEST(DateText, AgreesWithTheCLibrary) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::mt19937_64 random(1123);
  std::uniform_int_distribution<std::int64_t> seconds(-62'167'219'200 + 86'400, 253'402'300'799 - 86'400);
  std::uniform_int_distribution<std::int32_t> minutes(-14 * 60, 14 * 60);
  for (int i = 0; i < 5'000; ++i) {
    const std::int64_t instant = seconds(random);
    const std::int32_t offset = minutes(random) * 60;
    const std::time_t local = static_cast<std::time_t>(instant + offset);
    std::tm parts{};
    ASSERT_NE(gmtime_r(&local, &parts), nullptr);
    const std::int32_t magnitude = offset < 0 ? -offset : offset;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d", kWeekdays[parts.tm_wday],
                  parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec, offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    // A fraction of a second is dropped toward 1970 on both sides of it.
    const TimePoint withFraction = instant * 1'000'000 + (instant < 0 ? -999'999 : 999'999);
    ASSERT_EQ(Str(FormatTimePoint(withFraction, TimeZone::FromSeconds(offset))), expected)
        << instant << " " << offset;
  }
}

}  // namespace
