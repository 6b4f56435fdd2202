// The date-time language: RFC 822 / RFC 1123 texts read into a DateTime,
// checked against instants that Python's email.utils and datetime give, and
// round trips of the effective-date texts that FormatTimePoint writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "base/languages/bounded_stack.h"
#include "base/languages/date_time_parsing.h"
#include "base/languages/shift_reduce_parser.h"
#include "base/languages/time_lexer.h"
#include "base/time/clocks.h"
#include "base/time/date_text.h"
#include "base/time/local_time_zone.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) {
  return UTextRange<UTF8>(text.data(), text.data() + text.size());
}

std::string Fields(const DateTime& t) {
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %d", t.date.year, t.date.month,
                t.date.day, t.time.hour, t.time.minute, t.time.second, t.zone.offsetSeconds);
  return text;
}

// The exception class a text gives, or "ok".
std::string Outcome(const std::string& text) {
  try {
    ParseDateTime(Text(text));
    return "ok";
  } catch (const DebuggableException& e) {
    return e.TypeName();
  }
}

// The text pushed one byte at a time through lexer and parser.
DateTime ParseByteByByte(const std::string& text) {
  TimeAutomaton automaton;
  TimeParser parser(automaton);
  TimeLexer lexer(parser);
  lexer.Begin();
  for (std::size_t i = 0; i != text.size(); ++i) {
    lexer.Receive(BytesOf(text) + i, BytesOf(text) + i + 1);
  }
  lexer.End();
  EXPECT_TRUE(automaton.ZoneGiven());
  return automaton.Result();
}

constexpr std::int64_t kSecond = 1'000'000;

TEST(DateTimeLanguage, DateTimes) {
  struct Case {
    const char* text;
    const char* fields;  // date, time, zone offset in seconds
    std::int64_t seconds;  // the instant, from Python's standard library
  };
  const Case cases[] = {
      {"Mon, 14 Dec 2026 17:44:20 -0600", "2026-12-14 17:44:20 -21600", 1797291860},
      {"Thu, 01 Jan 1970 00:00:00 +0000", "1970-01-01 00:00:00 0", 0},
      {"14 dec 2026 17:44 GMT", "2026-12-14 17:44:00 0", 1797270240},
      {"1 Jan 70 00:00:00 +0000", "1970-01-01 00:00:00 0", 0},  // 70 is 1970
      {"Tue, 14 Dec 26 17:44 GMT", "1926-12-14 17:44:00 0", -1358489760},
      {"14 Dec 126 10:00 +0000", "0126-12-14 10:00:00 0", -58160988000},  // as written
      {"14Dec2026 17:44:20+0000", "2026-12-14 17:44:20 0", 1797270260},
      {"mon, 14 dec 2026 17:44:20 PDT", "2026-12-14 17:44:20 -25200", 1797295460},
      {"14 Dec 2026 17:44:20 +0099", "2026-12-14 17:44:20 5940", 1797264320},  // minutes unchecked
      {" Fri ,\t13 Feb 2026\r\n23:59:59 EST ", "2026-02-13 23:59:59 -18000", 1771045199},
      {"Tue, 29 Feb 2000 12:00:00 +0530", "2000-02-29 12:00:00 19800", 951805800},
      {"Mon, 01 Jan 0001 00:00:00 +0000", "0001-01-01 00:00:00 0", -62135596800},
      {"Sat, 01 Jan 0000 00:00:00 +0000", "0000-01-01 00:00:00 0", -62167219200},
      {"29 Feb 0000 00:00 UT", "0000-02-29 00:00:00 0", -62162121600},
      {"Fri, 31 Dec 9999 23:59:59 -2359", "9999-12-31 23:59:59 -86340", 253402387139},
      {"Wed, 31 Dec 1969 23:59:59 +0000", "1969-12-31 23:59:59 0", -1},
      {"SUN, 09 SEP 2001 01:46:40 +0000", "2001-09-09 01:46:40 0", 1000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime parsed = ParseDateTime(c.text);
    EXPECT_EQ(Fields(parsed), c.fields);
    EXPECT_EQ(parsed.zone.offsetMicroseconds, parsed.zone.offsetSeconds * kSecond);
    EXPECT_EQ(ToTimePoint(parsed), c.seconds * kSecond);
    EXPECT_EQ(Fields(ParseByteByByte(c.text)), c.fields) << "one byte at a time";
  }
}

TEST(DateTimeLanguage, ZoneNames) {
  const std::pair<const char*, int> zones[] = {
      {"GMT", 0},       {"UT", 0},        {"EST", -18000}, {"EDT", -14400}, {"CST", -21600},
      {"CDT", -18000},  {"MST", -25200},  {"MDT", -21600}, {"PST", -28800}, {"PDT", -25200},
      {"-0000", 0},     {"+2359", 86340}, {"-0130", -5400}, {"+0100", 3600},
  };
  for (const auto& [zone, offset] : zones) {
    SCOPED_TRACE(zone);
    EXPECT_EQ(ParseDateTime(Text(std::string("1 Jan 2000 00:00 ") + zone)).zone.offsetSeconds,
              offset);
  }
}

TEST(DateTimeLanguage, InvalidTexts) {
  struct Case {
    std::string text;
    const char* outcome;
  };
  const Case cases[] = {
      {"Mon, 14 Dec 26 17:44 GMT", "class WrongDayOfWeek"},  // 1926-12-14 is a Tuesday
      {"Sun, 14 Dec 2026 17:44 GMT", "class WrongDayOfWeek"},
      {"14 Dec 2026 17:44:20", "class NoTimeZone"},
      {"14 Dec 2026 17:44 z", "class NoTimeZone"},  // military letters give no zone
      {"14 Dec 2026 17:44 A", "class NoTimeZone"},
      {"31 Feb 2020 10:00:00 +0100", "class NoSuchDate"},
      {"29 Feb 1900 10:00:00 +0100", "class NoSuchDate"},
      {"29 Feb 2100 10:00:00 +0100", "class NoSuchDate"},
      {"0 Jan 2020 10:00:00 +0100", "class NoSuchDate"},
      {"00 Jan 2020 10:00:00 +0100", "class NoSuchDate"},
      {"32 Jan 2020 10:00:00 +0100", "class NoSuchDate"},
      {"Mon, 31 Feb 2020 24:00 GMT", "class NoSuchDate"},  // the date is checked first
      {"1 Jan 1970 24:00:00 +0000", "class NoSuchTimeOfDay"},
      {"1 Jan 1970 23:60:00 +0000", "class NoSuchTimeOfDay"},
      {"1 Jan 1970 23:59:60 +0000", "class NoSuchTimeOfDay"},  // no leap seconds
      {"Mon, 1 Jan 1970 99:00 +0000", "class NoSuchTimeOfDay"},  // before the weekday
      {"14 Dec 2026 7:44:20 GMT", "class ParsingFailure"},  // one-digit hour
      {"14 Dec 2026 17:4:20 GMT", "class ParsingFailure"},
      {"14 Dec 2026 17:44:2 GMT", "class ParsingFailure"},
      {"14 Dec 2026 017:44 GMT", "class ParsingFailure"},
      {"Monday, 14 Dec 2026 17:44:20 GMT", "class ParsingFailure"},  // a long word
      {"Mon 14 Dec 2026 17:44:20 -0600", "class ParsingFailure"},  // the comma is required
      {"14 Dec 2026 17:44:20 -06:00", "class ParsingFailure"},
      {"14 Dec 2026 17:44:20 +600", "class ParsingFailure"},  // three zone digits
      {"14 Dec 2026 17:44:20 UTC", "class ParsingFailure"},
      {"14 Dec 2026 17:44:20 XYZ", "class ParsingFailure"},
      {"14 Dec 12026 17:44:20 +0000", "class ParsingFailure"},  // five digits
      {"14 Dec 6 17:44:20 +0000", "class ParsingFailure"},  // one-digit year
      {"114 Dec 2026 17:44:20 +0000", "class ParsingFailure"},
      {"Mon, 14 Dec 2026 17:44:20 +0000 (UTC)", "class ParsingFailure"},
      {"14 Dec 2026 17:44:20 +0000 GMT", "class ParsingFailure"},  // after a complete text
      {"14 Dec 2026 17:44:20 GMT,", "class ParsingFailure"},
      {"14-Dec-2026 17:44:20 GMT", "class ParsingFailure"},
      {"2026-12-14T17:44:20Z", "class ParsingFailure"},
      {"14 Dec 2026 17.44.20 GMT", "class ParsingFailure"},
      {"14 Dec 2026", "class ParsingFailure"},  // at the end
      {"Dec 14 2026 17:44 GMT", "class ParsingFailure"},
      {"", "class ParsingFailure"},
      {" \t\r\n", "class ParsingFailure"},
      {"1 2 3 4 5 6", "class ParsingFailure"},  // six values: failure at the end
      {"1 2 3 4 5 6 7", "class StackFull"},
      {std::string("14 Dec 2026 17:44 G\0MT", 22), "class ParsingFailure"},
      {"14 D\xc3\xa9" "c 2026 17:44 GMT", "class ParsingFailure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Outcome(c.text), c.outcome);
  }
}

// Without the zone test the rest of the text is still read and checked.
TEST(DateTimeLanguage, ParseIntoLeavesTheZoneToTheCaller) {
  TimeAutomaton automaton;
  ParseDateTimeInto("Mon, 14 Dec 2026 17:44:20", automaton);
  EXPECT_FALSE(automaton.ZoneGiven());
  EXPECT_EQ(Fields(automaton.Result()), "2026-12-14 17:44:20 0");
  TimeAutomaton military;
  ParseDateTimeInto("14 Dec 2026 17:44 Z", military);
  EXPECT_FALSE(military.ZoneGiven());
  EXPECT_THROW(ParseDateTimeInto("Mon, 14 Dec 1926 17:44", military), WrongDayOfWeek);

  // The failures are InvalidTime exceptions named by their class.
  EXPECT_THROW(ParseDateTime("14 Dec 2026 17:44:20"), InvalidTime);
  EXPECT_STREQ(NoSuchDate().what(), "class NoSuchDate");
}

TEST(DateTimeLanguage, WordTable) {
  auto words = TimeWords();
  ASSERT_EQ(words.end - words.begin, 54);
  EXPECT_EQ(words.end->text, nullptr);
  for (auto* entry = words.begin; entry + 1 != words.end; ++entry) {
    EXPECT_LT(std::strcmp(entry[0].text, entry[1].text), 0) << entry[0].text;
  }
}

// Every text FormatTimePoint writes for a year of up to four digits and an
// offset of whole minutes reads back to the same instant, to the second.
TEST(DateTimeLanguage, EffectiveDateTextsReadBack) {
  constexpr std::int64_t kYear0 = -62167219200;       // 0000-01-01 00:00:00 UTC
  constexpr std::int64_t kYear10000 = 253402300800;  // 10000-01-01 00:00:00 UTC
  std::mt19937_64 random(20261214);
  std::uniform_int_distribution<std::int64_t> seconds(kYear0 + 86400, kYear10000 - 86401);
  std::uniform_int_distribution<std::int32_t> minutes(-23 * 60 - 59, 23 * 60 + 59);
  std::uniform_int_distribution<std::int64_t> fraction(0, kSecond - 1);
  for (int i = 0; i != 10000; ++i) {
    std::int64_t instant = seconds(random) * kSecond;
    TimeZone zone = TimeZone::FromSeconds(minutes(random) * 60);
    ConstData<31> text = FormatTimePoint(instant, zone);
    std::string written(text.Text().begin(), text.Text().end());
    SCOPED_TRACE(written);
    DateTime parsed = ParseDateTime(text.Text());
    ASSERT_EQ(ToTimePoint(parsed), instant);
    ASSERT_EQ(parsed.zone.offsetSeconds, zone.offsetSeconds);
    // Microseconds are not written: the text is the instant truncated
    // toward 1970 to whole seconds.
    std::int64_t withFraction = instant + (instant < 0 ? -fraction(random) : fraction(random));
    ASSERT_EQ(ToTimePoint(ParseDateTime(FormatTimePoint(withFraction, zone).Text())), instant);
  }
  // What the setting store writes: now, in the computer's zone.
  TimePoint now = CurrentTime();
  EXPECT_EQ(ToTimePoint(ParseDateTime(FormatTimePoint(now, LocalTimeZone()).Text())), now);

  // A five-digit year is cut short in the text and does not read back.
  ConstData<31> year10000 = FormatTimePoint(kYear10000 * kSecond, TimeZone::FromSeconds(0));
  EXPECT_EQ(std::string(year10000.Text().begin(), year10000.Text().end()),
            "Sat, 01 Jan 10000 00:00:00 +000");
  EXPECT_THROW(ParseDateTime(year10000.Text()), ParsingFailure);
}

// The local times of the first and last days of the four-digit years, in
// every zone of whole minutes: the text read, turned into its instant and
// written again in its zone, is the same text, also where the instant lies
// on another day (or year) than the local time.
TEST(DateTimeLanguage, TextsAtTheEndsOfTheYearsReadBack) {
  EXPECT_EQ(ToTimePoint(ParseDateTime(Text("Sat, 01 Jan 0000 00:40 -0001"))),
            (-62167219200 + 41 * 60) * kSecond);
  ConstData<31> reported =
      FormatTimePoint(ToTimePoint(ParseDateTime(Text("Sat, 01 Jan 0000 00:40 -0001"))),
                      TimeZone::FromSeconds(-60));
  EXPECT_EQ(std::string(reported.Text().begin(), reported.Text().end()),
            "Sat, 01 Jan 0000 00:40:00 -0001");

  const Date days[] = {{1, 1, 0}, {2, 1, 0}, {30, 12, 9999}, {31, 12, 9999}};
  const TimeOfDay times[] = {{0, 0, 0}, {0, 40, 0}, {23, 59, 59}};
  for (const Date& day : days) {
    for (const TimeOfDay& time : times) {
      for (std::int32_t minutes = -(23 * 60 + 59); minutes <= 23 * 60 + 59; ++minutes) {
        const TimeZone zone = TimeZone::FromSeconds(minutes * 60);
        const ConstData<31> text = FormatDateTime(DateTime(day, time, zone));
        const DateTime parsed = ParseDateTime(text.Text());
        const ConstData<31> again = FormatTimePoint(ToTimePoint(parsed), parsed.zone);
        ASSERT_EQ(std::string(again.Text().begin(), again.Text().end()),
                  std::string(text.Text().begin(), text.Text().end()));
      }
    }
  }
}

}  // namespace
