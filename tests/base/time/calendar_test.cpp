// Calendar dates, times of day and date-times: day numbers against Python's
// date.toordinal() (our day number is the ordinal + 365), the C library's
// gmtime_r as the reference for instants, and the carrying rules.
#include "base/time/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <random>

#include "base/time/calendar_names.h"
#include "base/time/date_time.h"

namespace {

struct DayRow {
  Date date;
  std::uint32_t dayNumber;
  std::uint32_t weekday;
};

// Day numbers and weekdays from Python: date(y, m, d).toordinal() + 365 and
// isoweekday() % 7. Year 0 is before Python's range and follows from the rules.
const DayRow kDays[] = {
    {{1, 1, 0}, 0, 6},           // 0000-01-01, a Saturday
    {{29, 2, 0}, 59, 2},         // year 0 is a leap year
    {{31, 12, 0}, 365, 0},
    {{1, 1, 1}, 366, 1},
    {{15, 10, 1582}, 578'101, 5},
    {{29, 2, 1600}, 584'447, 2},
    {{31, 12, 1899}, 693'960, 0},
    {{1, 1, 1900}, 693'961, 1},
    {{1, 3, 1900}, 694'020, 4},  // 1900 is not a leap year
    {{1, 1, 1970}, 719'528, 4},  // a Thursday
    {{1, 1, 2000}, 730'485, 6},
    {{29, 2, 2000}, 730'544, 2},
    {{31, 12, 2000}, 730'850, 0},
    {{1, 1, 2001}, 730'851, 1},
    {{14, 12, 2026}, 740'329, 1},
    {{1, 3, 2100}, 767'069, 1},
    {{31, 12, 9999}, 3'652'424, 5},
};

TEST(Calendar, DayNumbersAndWeekdaysOfKnownDates) {
  for (const DayRow& row : kDays) {
    SCOPED_TRACE(testing::Message() << row.date.year << "-" << row.date.month << "-" << int{row.date.day});
    EXPECT_EQ(row.date.DayNumber(), row.dayNumber);
    EXPECT_EQ(row.date.Weekday(), row.weekday);
    Date back{};
    back.FromDayNumber(row.dayNumber);
    EXPECT_TRUE(back.Equals(row.date));
  }
}

// FromDayNumber inverts DayNumber for every day from 0000-01-01 to past
// 10000-01-01, and consecutive day numbers are consecutive valid dates.
TEST(Calendar, DayNumbersRoundTripDayByDay) {
  Date previous{};
  previous.FromDayNumber(0);
  for (std::uint32_t n = 1; n <= 3'653'000; ++n) {
    Date date{};
    date.FromDayNumber(n);
    ASSERT_TRUE(date.IsValid()) << n;
    ASSERT_EQ(date.DayNumber(), n);
    const bool nextDay = date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    const bool nextMonth = date.year == previous.year && date.month == previous.month + 1 && date.day == 1;
    const bool nextYear = date.year == previous.year + 1 && date.month == 1 && date.day == 1;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << n;
    ASSERT_TRUE(previous.IsEarlierThan(date)) << n;
    previous = date;
  }
}

// The day numbers run out at the top of the 32-bit range: the last whole
// year whose 1 January fits still converts both ways.
TEST(Calendar, DayNumbersNearThe32BitLimit) {
  for (std::uint32_t n : {4'294'000'000u, 4'294'879'000u, 4'294'879'104u}) {
    Date date{};
    date.FromDayNumber(n);
    EXPECT_TRUE(date.IsValid()) << n;
    EXPECT_EQ(date.DayNumber(), n);
  }
}

TEST(Calendar, Validity) {
  struct Row {
    Date date;
    bool valid;
  } rows[] = {
      {{29, 2, 2000}, true},   {{29, 2, 1900}, false}, {{29, 2, 2100}, false},
      {{29, 2, 0}, true},      {{29, 2, 2024}, true},  {{29, 2, 2023}, false},
      {{31, 4, 2023}, false},  {{30, 4, 2023}, true},  {{31, 12, 2023}, true},
      {{32, 1, 2023}, false},  {{0, 1, 2023}, false},  {{1, 0, 2023}, false},
      {{1, 13, 2023}, false},  {{1, -1, 2023}, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.date.IsValid(), row.valid)
        << row.date.year << "-" << row.date.month << "-" << int{row.date.day};
  }
  EXPECT_TRUE((TimeOfDay{23, 59, 59}.IsValid()));
  EXPECT_FALSE((TimeOfDay{24, 0, 0}.IsValid()));
  EXPECT_FALSE((TimeOfDay{0, 60, 0}.IsValid()));
  EXPECT_FALSE((TimeOfDay{0, 0, 60}.IsValid()));
  EXPECT_TRUE((DateTime(Date{29, 2, 2000}, TimeOfDay{12, 0, 0}, TimeZone{0, 0}).IsValid()));
  EXPECT_FALSE((DateTime(Date{29, 2, 2001}, TimeOfDay{12, 0, 0}, TimeZone{0, 0}).IsValid()));
  EXPECT_FALSE((DateTime(Date{28, 2, 2001}, TimeOfDay{25, 0, 0}, TimeZone{0, 0}).IsValid()));
}

TEST(Calendar, MonthTables) {
  EXPECT_EQ(MonthLength(2, true), 29);
  EXPECT_EQ(MonthLength(2, false), 28);
  EXPECT_EQ(MonthLength(4, true), 30);
  EXPECT_EQ(DaysBeforeMonth(2, true), 31);
  EXPECT_EQ(DaysBeforeMonth(3, true), 60);
  EXPECT_EQ(DaysBeforeMonth(3, false), 59);
  EXPECT_EQ(DaysBeforeMonth(12, false), 334);
  struct Row {
    std::uint16_t dayOfYear;
    bool leap;
    std::int32_t month;
  } rows[] = {
      {0, false, 1},   {30, false, 1},  {31, false, 2},  {58, false, 2},  {59, false, 3},
      {58, true, 2},   {59, true, 2},   {60, true, 3},   {364, false, 12}, {365, true, 12},
      {400, false, 12},  // past the year's end
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MonthOfDayOfYear(row.dayOfYear, row.leap), row.month) << row.dayOfYear << " " << row.leap;
  }
  EXPECT_EQ(std::string(MonthName(1).begin(), MonthName(1).end()), "Jan");
  EXPECT_EQ(std::string(MonthName(12).begin(), MonthName(12).end()), "Dec");
  EXPECT_EQ(std::string(WeekdayName(0).begin(), WeekdayName(0).end()), "Sun");
  EXPECT_EQ(std::string(WeekdayName(6).begin(), WeekdayName(6).end()), "Sat");
}

TEST(Calendar, OutOfRangeMonthsAndWeekdaysThrow) {
  for (std::int32_t month : {0, 13, -1, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_THROW(MonthLength(month, false), InvalidMonth) << month;
    EXPECT_THROW(DaysBeforeMonth(month, true), InvalidMonth) << month;
    EXPECT_THROW(MonthName(month), InvalidMonth) << month;
    EXPECT_THROW((Date{1, month, 2000}.DayNumber()), InvalidMonth) << month;
    EXPECT_THROW((Date{1, month, 2000}.Weekday()), InvalidMonth) << month;
    EXPECT_THROW(ToTimePoint(DateTime(Date{1, month, 2000}, TimeOfDay{0, 0, 0}, TimeZone{0, 0})), InvalidMonth);
  }
  EXPECT_THROW(WeekdayName(7), InvalidDay);
  EXPECT_STREQ(InvalidMonth().what(), "class InvalidMonth");
  EXPECT_STREQ(InvalidDay().what(), "class InvalidDay");
}

TEST(Calendar, AddDaysAndOrdering) {
  Date date{31, 12, 1999};
  date.AddDays(1);
  EXPECT_TRUE(date.Equals(Date{1, 1, 2000}));
  date.AddDays(59);
  EXPECT_TRUE(date.Equals(Date{29, 2, 2000}));
  date.AddDays(-730'544);
  EXPECT_TRUE(date.Equals(Date{1, 1, 0}));
  // Day 0 is the last day of the month before, in January too.
  EXPECT_EQ((Date{0, 1, 1970}.DayNumber()), 719'527u);
  EXPECT_EQ((Date{0, 3, 2000}.DayNumber()), (Date{29, 2, 2000}.DayNumber()));

  struct Row {
    Date a;
    Date b;
    bool earlier;
  } rows[] = {
      {{1, 1, 2000}, {2, 1, 2000}, true},   {{2, 1, 2000}, {1, 1, 2000}, false},
      {{31, 1, 2000}, {1, 2, 2000}, true},  {{31, 12, 1999}, {1, 1, 2000}, true},
      {{1, 1, 2000}, {1, 1, 2000}, false},
      {{1, 1, 9999}, {1, 1, -1}, true},  // the year is compared as unsigned
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.a.IsEarlierThan(row.b), row.earlier) << row.a.year << "-" << row.a.month << "-" << int{row.a.day};
  }
}

TEST(Calendar, TimeOfDayArithmeticDropsWholeDays) {
  struct Row {
    TimeOfDay start;
    std::uint32_t seconds;
    bool add;
    TimeOfDay expected;
  } rows[] = {
      {{0, 0, 0}, 1, true, {0, 0, 1}},
      {{23, 59, 59}, 1, true, {0, 0, 0}},
      {{12, 0, 0}, 86'400 * 3 + 61, true, {12, 1, 1}},
      {{0, 0, 0}, 1, false, {23, 59, 59}},
      {{1, 0, 0}, 86'400 + 3'600, false, {0, 0, 0}},
      {{0, 0, 0}, 0xFFFFFFFFu, true, {6, 28, 15}},  // 4294967295 mod 86400 = 23295
      {{25, 0, 0}, 0, true, {1, 0, 0}},            // an invalid time is reduced
  };
  for (const Row& row : rows) {
    TimeOfDay time = row.start;
    if (row.add) {
      time.AddSeconds(row.seconds);
    } else {
      time.SubtractSeconds(row.seconds);
    }
    EXPECT_EQ(time.hour, row.expected.hour) << row.seconds;
    EXPECT_EQ(time.minute, row.expected.minute) << row.seconds;
    EXPECT_EQ(time.second, row.expected.second) << row.seconds;
  }
  EXPECT_TRUE((TimeOfDay{11, 59, 59}.IsEarlierThan(TimeOfDay{12, 0, 0})));
  EXPECT_TRUE((TimeOfDay{12, 0, 0}.IsEarlierThan(TimeOfDay{12, 0, 1})));
  EXPECT_FALSE((TimeOfDay{12, 0, 0}.IsEarlierThan(TimeOfDay{12, 0, 0})));
  EXPECT_FALSE((TimeOfDay{12, 1, 0}.IsEarlierThan(TimeOfDay{12, 0, 59})));
}

void ExpectDateTime(const DateTime& value, Date date, TimeOfDay time) {
  EXPECT_TRUE(value.date.Equals(date)) << value.date.year << "-" << value.date.month << "-" << int{value.date.day};
  EXPECT_EQ(value.time.hour, time.hour);
  EXPECT_EQ(value.time.minute, time.minute);
  EXPECT_EQ(value.time.second, time.second);
}

TEST(DateTime, AddSecondsCarriesDays) {
  struct Row {
    std::int64_t seconds;
    Date date;
    TimeOfDay time;
  } rows[] = {
      {0, {1, 1, 1970}, {0, 0, 0}},
      {-86'400, {31, 12, 1969}, {0, 0, 0}},
      {-1, {31, 12, 1969}, {23, 59, 59}},
      {-86'401, {30, 12, 1969}, {23, 59, 59}},
      {86'399, {1, 1, 1970}, {23, 59, 59}},
      {86'400, {2, 1, 1970}, {0, 0, 0}},
      {951'782'400 + 86'399, {29, 2, 2000}, {23, 59, 59}},
      {-62'167'219'200, {1, 1, 0}, {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    DateTime value;
    value.AddSeconds(row.seconds);
    ExpectDateTime(value, row.date, row.time);
  }
  DateTime stepped;
  stepped.AddSeconds(86'399);
  stepped.AddSeconds(1);
  ExpectDateTime(stepped, {2, 1, 1970}, {0, 0, 0});
  // A time of day that is past its day carries all of its whole days.
  DateTime late(Date{1, 1, 2000}, TimeOfDay{50, 0, 0}, TimeZone{0, 0});
  late.AddSeconds(0);
  ExpectDateTime(late, {3, 1, 2000}, {2, 0, 0});
  DateTime later(Date{1, 1, 2000}, TimeOfDay{50, 0, 0}, TimeZone{0, 0});
  later.AddSeconds(3'600);
  ExpectDateTime(later, {3, 1, 2000}, {3, 0, 0});
}

// Steps at both ends of the day numbers: from day 0 a step back within the
// day stays on day 0 (no day number before it is formed on the way), and
// near the top of the 32-bit range days carry as anywhere else.
TEST(DateTime, AddSecondsAtTheEndsOfTheDayNumbers) {
  constexpr std::uint32_t kFar = 4'294'879'104;  // converts both ways
  constexpr std::int64_t kDay = 86'400;
  struct Row {
    std::uint32_t day;
    TimeOfDay time;
    std::int64_t seconds;
    std::uint32_t expectedDay;
    TimeOfDay expectedTime;
  } rows[] = {
      {0, {0, 41, 0}, -60, 0, {0, 40, 0}},  // 00:40 in the zone -0001
      {0, {0, 0, 30}, -30, 0, {0, 0, 0}},
      {0, {0, 0, 30}, -29, 0, {0, 0, 1}},
      {0, {23, 59, 59}, -86'399, 0, {0, 0, 0}},
      {0, {12, 0, 0}, -43'200, 0, {0, 0, 0}},
      {0, {0, 0, 0}, 0, 0, {0, 0, 0}},
      {0, {23, 59, 59}, 1, 1, {0, 0, 0}},
      {0, {0, 0, 0}, kDay, 1, {0, 0, 0}},
      {1, {0, 0, 0}, -1, 0, {23, 59, 59}},
      {1, {0, 0, 0}, -kDay, 0, {0, 0, 0}},
      {1, {0, 0, 1}, -kDay - 1, 0, {0, 0, 0}},
      {366, {0, 40, 0}, -366 * kDay - 40 * 60, 0, {0, 0, 0}},
      {kFar, {0, 0, 0}, -1, kFar - 1, {23, 59, 59}},
      {kFar, {23, 59, 59}, 1, kFar + 1, {0, 0, 0}},
      {kFar, {0, 0, 0}, -std::int64_t{kFar} * kDay, 0, {0, 0, 0}},
      {0, {0, 0, 0}, std::int64_t{kFar} * kDay + 1, kFar, {0, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.day << " " << row.seconds);
    Date date{};
    date.FromDayNumber(row.day);
    DateTime value(date, row.time, TimeZone{0, 0});
    value.AddSeconds(row.seconds);
    Date expected{};
    expected.FromDayNumber(row.expectedDay);
    ExpectDateTime(value, expected, row.expectedTime);
  }
  // The local time of an instant whose UTC date lies before day 0.
  ExpectDateTime(DateTime((-62'167'219'200 - 60) * 1'000'000, TimeZone::FromSeconds(60)),
                 {1, 1, 0}, {0, 0, 0});
  ExpectDateTime(DateTime((-62'167'219'200 - 86'399) * 1'000'000, TimeZone::FromSeconds(86'399)),
                 {1, 1, 0}, {0, 0, 0});
}

TEST(DateTime, InstantsAndTimePoints) {
  EXPECT_EQ(ToTimePoint(DateTime()), 0);
  ExpectDateTime(DateTime(0, TimeZone{0, 0}), {1, 1, 1970}, {0, 0, 0});
  // The microseconds are dropped toward 1970.
  ExpectDateTime(DateTime(-1, TimeZone{0, 0}), {1, 1, 1970}, {0, 0, 0});
  ExpectDateTime(DateTime(-1'000'000, TimeZone{0, 0}), {31, 12, 1969}, {23, 59, 59});
  ExpectDateTime(DateTime(1'999'999, TimeZone{0, 0}), {1, 1, 1970}, {0, 0, 1});
  const DateTime chicago(1'797'291'860'000'000, TimeZone::FromSeconds(-21'600));
  ExpectDateTime(chicago, {14, 12, 2026}, {17, 44, 20});
  EXPECT_EQ(chicago.zone.offsetSeconds, -21'600);
  EXPECT_EQ(chicago.zone.offsetMicroseconds, -21'600'000'000);
  EXPECT_EQ(ToTimePoint(chicago), 1'797'291'860'000'000);
  EXPECT_EQ(ToTimePoint(DateTime(Date{1, 1, 0}, TimeOfDay{0, 0, 0}, TimeZone{0, 0})), -62'167'219'200'000'000);
  EXPECT_EQ(ToTimePoint(DateTime(Date{31, 12, 1969}, TimeOfDay{23, 59, 59}, TimeZone{0, 0})), -1'000'000);
  // An invalid time is converted arithmetically.
  EXPECT_EQ(ToTimePoint(DateTime(Date{1, 1, 1970}, TimeOfDay{25, 0, 0}, TimeZone{0, 0})), 90'000'000'000);
}

// Dates far beyond the 64-bit microsecond range (past year 294,000) give the
// latest time point rather than one that wrapped into the past.
TEST(DateTime, TimePointsBeyondTheRangeAreHeldAtItsEnds) {
  constexpr TimePoint kLatest = std::numeric_limits<TimePoint>::max();
  constexpr TimePoint kEarliest = std::numeric_limits<TimePoint>::min();
  EXPECT_EQ(ToTimePoint(DateTime(Date{1, 1, 300'000}, TimeOfDay{0, 0, 0}, TimeZone{0, 0})), kLatest);
  EXPECT_EQ(ToTimePoint(DateTime(Date{1, 1, 11'000'000}, TimeOfDay{0, 0, 0}, TimeZone{0, 0})), kLatest);
  const DateTime nearTop(kLatest - 1, TimeZone{0, 0});
  EXPECT_EQ(ToTimePoint(nearTop), kLatest / 1'000'000 * 1'000'000);
  EXPECT_EQ(ToTimePoint(DateTime(nearTop.date, nearTop.time, TimeZone{0, std::numeric_limits<std::int64_t>::min()})),
            kLatest);
  EXPECT_EQ(ToTimePoint(DateTime(Date{1, 1, 0}, TimeOfDay{0, 0, 0}, TimeZone{0, std::numeric_limits<std::int64_t>::max()})),
            kEarliest);
}

// Instants across the whole supported range, in zones east and west, agree
// with the C library's proleptic Gregorian calendar.
TEST(DateTime, AgreesWithTheCLibrary) {
  std::mt19937_64 random(20240229);
  std::uniform_int_distribution<std::int64_t> seconds(-62'167'219'200 + 86'400, 253'402'300'799 - 86'400);
  std::uniform_int_distribution<std::int32_t> offsets(-14 * 3600, 14 * 3600);
  for (int i = 0; i < 20'000; ++i) {
    const std::int64_t instant = seconds(random);
    const std::int32_t offset = i % 4 == 0 ? 0 : offsets(random);
    const DateTime value(instant * 1'000'000, TimeZone::FromSeconds(offset));
    const std::time_t local = static_cast<std::time_t>(instant + offset);
    std::tm expected{};
    ASSERT_NE(gmtime_r(&local, &expected), nullptr);
    SCOPED_TRACE(testing::Message() << instant << " " << offset);
    ASSERT_EQ(value.date.year, expected.tm_year + 1900);
    ASSERT_EQ(value.date.month, expected.tm_mon + 1);
    ASSERT_EQ(value.date.day, expected.tm_mday);
    ASSERT_EQ(value.time.hour, expected.tm_hour);
    ASSERT_EQ(value.time.minute, expected.tm_min);
    ASSERT_EQ(value.time.second, expected.tm_sec);
    ASSERT_EQ(value.date.Weekday(), static_cast<std::uint32_t>(expected.tm_wday));
    ASSERT_EQ(ToTimePoint(value), instant * 1'000'000);
  }
}

TEST(DateTime, IsEarlierThanComparesInstants) {
  const Date day{1, 6, 2024};
  const auto at = [&](TimeOfDay time, std::int32_t offset) {
    return DateTime(day, time, TimeZone::FromSeconds(offset));
  };
  struct Row {
    DateTime a;
    DateTime b;
    bool earlier;
  } rows[] = {
      // 12:00 at +0100 is 11:00 UTC, before 12:00 at -0100 (13:00 UTC).
      {at({12, 0, 0}, 3'600), at({12, 0, 0}, -3'600), true},
      {at({12, 0, 0}, -3'600), at({12, 0, 0}, 3'600), false},
      // The same instant in two zones is not earlier either way.
      {at({12, 0, 0}, 3'600), at({10, 0, 0}, -3'600), false},
      {at({10, 0, 0}, -3'600), at({12, 0, 0}, 3'600), false},
      {at({12, 0, 0}, 0), at({12, 0, 1}, 0), true},
      // Across midnight: 2 June 00:30 at +0100 is 1 June 23:30 UTC.
      {DateTime(Date{2, 6, 2024}, {0, 30, 0}, TimeZone::FromSeconds(3'600)), at({23, 45, 0}, 0), true},
      {DateTime(Date{2, 6, 2024}, {0, 30, 0}, TimeZone::FromSeconds(3'600)), at({23, 15, 0}, 0), false},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(rows[i].a.IsEarlierThan(rows[i].b), rows[i].earlier) << "row " << i;
  }
}

}  // namespace
