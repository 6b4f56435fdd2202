/*
 * Checks the makers that turn the text of a field into a number, a version comparison, a named
 * period or a time interval. Each maker is aimed at a target variable, then gets the bytes from
 * Feed through Begin, Receive and End, and writes its result to the target. The tests preset the
 * target, so that a missing write can be seen. The interval maker also needs an automaton, a
 * parser and a lexer, which all its rows share.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/languages/interval_automaton.h"
#include "base/languages/interval_lexer.h"
#include "base/languages/interval_parser.h"
#include "base/languages/shift_reduce_parser.h"
#include "crypto/masthead/integer_maker.h"
#include "crypto/masthead/masthead_period_maker.h"
#include "crypto/masthead/masthead_time_interval_maker.h"
#include "crypto/masthead/version_comparison_maker.h"

namespace {

// Feeds each value in two pieces, cut in the middle.
void Feed(DataReceiver& maker, const std::string& value) {
  auto bytes = reinterpret_cast<const std::uint8_t*>(value.data());
  // "half day" arrives as "half" and " day", so a maker has to keep its state between the calls. A
  // one-byte value gives an empty first piece and an empty value two empty ones.
  std::size_t half = value.size() / 2;
  maker.Begin();
  maker.Receive(bytes, bytes + half);
  maker.Receive(bytes + half, bytes + value.size());
  maker.End();
}

TEST(IntegerMaker, Values) {
  struct Row {
    std::string value;
    std::int32_t stored;  // the target starts at 77
  } rows[] = {
      {" 1 \t2 ", 12},
      {"12a", 77},         // a letter: nothing stored
      {"4294967295", -1},  // 0xFFFFFFFF, read back from the int32 field
      {"4294967296", 77},  // beyond 32 bits
      {"99999999999", 77},
      {"0", 0},
      {"  ", 77},  // no digits
      {"", 77},
      {"-1", 77},
  };
  for (const Row& row : rows) {
    // No value in the table parses to 77, so a target that still holds it was not written.
    std::int32_t target = 77;
    IntegerMaker maker;
    Feed(maker.Aim(&target), row.value);
    EXPECT_EQ(target, row.stored) << row.value;
  }
}

TEST(VersionComparisonMaker, ComparesWithTheReference) {
  struct Row {
    std::vector<std::string> values;
    std::int32_t result;
  } rows[] = {
      {{"2"}, 2},      {{"1"}, 1},          {{"3"}, 3}, {{"x"}, 0},
      {{}, 0},         {{"3", "2"}, 2},      // an equal value wins
      {{"3", "1"}, 3},                       // else the first
      {{"2", "3"}, 2}, {{"4294967295"}, 3},  // compared unsigned
  };
  for (const Row& row : rows) {
    std::int32_t result = 0;
    VersionComparisonMaker maker;
    // One maker and one result serve all values of a row, because a value counts differently after
    // an earlier one. With the reference 2, "3" gives 3 and a following "2" replaces it, while a
    // following "1" does not.
    for (const std::string& value : row.values) Feed(maker.Aim(2, &result), value);
    EXPECT_EQ(result, row.result) << testing::PrintToString(row.values);
  }
}

TEST(MastheadPeriodMaker, NamedPeriods) {
  // Periods are expected in microseconds. A month counts as 30 days, 30 * 86400 = 2592000 seconds,
  // whatever the calendar says.
  constexpr std::int64_t kSecond = 1000000;
  struct Row {
    std::string value;
    std::int64_t microseconds;
  } rows[] = {
      {"Two Weeks", 1209600 * kSecond},
      {"day", 86400 * kSecond},
      {"eight hours", 28800 * kSecond},
      {"fifteen minutes", 900 * kSecond},
      {"half day", 43200 * kSecond},
      {"HALF HOUR", 1800 * kSecond},
      {"hour", 3600 * kSecond},
      {"month", 2592000 * kSecond},
      {"two days", 172800 * kSecond},
      {"two months", 5184000 * kSecond},
      {"week", 604800 * kSecond},
      {"fortnight", 86400 * kSecond},  // not in the table
      {" week", 86400 * kSecond},      // blanks are not trimmed
      {"", 86400 * kSecond},
      // Bytes beyond 16 are dropped, so this long text reads as "fifteen minutes"
      // plus one byte: not a name.
      {"fifteen minutes and more", 86400 * kSecond},
  };
  for (const Row& row : rows) {
    // No row expects 0: an unknown or empty name still writes a period, the default of one day.
    std::int64_t target = 0;
    MastheadPeriodMaker maker;
    Feed(maker.Aim(&target), row.value);
    EXPECT_EQ(target, row.microseconds) << row.value;
  }
}

TEST(MastheadTimeIntervalMaker, Intervals) {
  // The order of these declarations follows the constructors: the parser takes the automaton, the
  // lexer takes the parser, and the maker takes the lexer and the automaton.
  IntervalAutomaton automaton;
  IntervalParser parser(automaton);
  IntervalLexer lexer(parser);
  MastheadTimeIntervalMaker maker(lexer, automaton);
  struct Row {
    std::string value;
    std::int64_t microseconds;
  } rows[] = {
      {"30 days", 30LL * 86400 * 1000000},
      {"1 day, 2:00:30", (86400LL + 7230) * 1000000},
      {"-0:30:00", -1800LL * 1000000},
      {"106751992 days", INT64_MAX},  // clamped
  };
  // "1 day, 2:00:30" is 86400 + 2 * 3600 + 30 seconds. An int64 holds a little over 106751991 days
  // in microseconds, so 106751992 days is the first whole number of days that has to be clamped.
  for (const Row& row : rows) {
    std::int64_t target = 0;
    Feed(maker.Aim(&target), row.value);
    EXPECT_EQ(target, row.microseconds) << row.value;
  }
  std::int64_t target = 5;
  // Text that is no interval is an error here, with no default as for the named periods, and the
  // target keeps its old value.
  EXPECT_THROW(Feed(maker.Aim(&target), "soon"), ParsingFailure);
  EXPECT_EQ(target, 5);
}

}  // namespace
