// The interval language: durations read through lexer, parser and automaton
// into signed microseconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/languages/bounded_stack.h"
#include "base/languages/interval_automaton.h"
#include "base/languages/interval_lexer.h"
#include "base/languages/interval_parser.h"
#include "base/log/requirement_failure.h"
#include "tests/base/pipeline/pipeline_test_support.h"

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// One set of objects reads every text, as the masthead reader uses them.
struct IntervalReader {
  IntervalAutomaton automaton;
  IntervalParser parser{automaton};
  IntervalLexer lexer{parser};

  // The text in one chunk, or one byte at a time.
  std::int64_t Read(const std::string& text, bool byteByByte = false) {
    lexer.Begin();
    if (byteByByte) {
      for (std::size_t i = 0; i != text.size(); ++i) {
        lexer.Receive(BytesOf(text) + i, BytesOf(text) + i + 1);
      }
    } else {
      lexer.Receive(BytesOf(text), EndOf(text));
    }
    lexer.End();
    EXPECT_EQ(automaton.Count(), 1u);
    return automaton.Microseconds();
  }
};

TEST(IntervalLanguage, Durations) {
  struct Case {
    std::string text;
    std::int64_t microseconds;
  };
  const Case cases[] = {
      {"1 day", 86'400'000'000},
      {"2 days", 172'800'000'000},
      {"1 Day", 86'400'000'000},
      {"1 DAYS", 86'400'000'000},
      {"0 days", 0},
      {"1 day, 2:03:04", 93'784'000'000},
      {"1 day ,1:2:3", 90'123'000'000},
      {"1day,1:2:3", 90'123'000'000},  // no white space needed
      {"1:2:3", 3'723'000'000},
      {"\t1 :\r\n2 : 3 ", 3'723'000'000},
      {"+3:00:00", 10'800'000'000},
      {"-1 day", -86'400'000'000},
      {"- 1 day", -86'400'000'000},
      {"-1:00:00", -3'600'000'000},
      {"-1 day, 0:00:01", -86'401'000'000},  // the sign covers the whole interval
      {"1.5 days", 129'600'000'000},
      {".5 day", 43'200'000'000},
      {"1 day, 0.5:0:0", 88'200'000'000},
      {"0:90:00", 5'400'000'000},  // fields are not range-checked
      {"0:0:0.000001", 1},
      {"0:0:0.0000009", 0},  // truncated toward zero
      {"-0:0:0.0000009", 0},
      {"106751991 days", 9'223'372'022'400'000'000},
      {"106751992 days", kMax},  // clamped
      {"-106751992 days", kMin},
      {"0:0:9223372036854.775807", kMax},
      {std::string(400, '9') + " days", kMax},  // a numeral beyond a double is infinite
      {"-" + std::string(400, '9') + ":0:0", kMin},
  };
  IntervalReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(reader.Read(c.text), c.microseconds);
    EXPECT_EQ(reader.Read(c.text, true), c.microseconds) << "one byte at a time";
  }
}

TEST(IntervalLanguage, TextsOutsideTheLanguage) {
  const std::string parsingFailures[] = {
      "",
      "   ",
      "3600",                      // a number alone
      "1 day 1:00:00",             // no comma
      "1:2:3, 1 day",              // time before days
      "1 days, 1:2",               // a time of two fields
      "1:2",
      "1:2:3:4",
      "1 day, 1:00:00, 2:00:00",   // after a complete interval
      "1 day -",
      "1 day, ",
      "1 hours",                   // a long word
      "1 week",                    // a long word
      "1 dya",                     // an unknown word
      "1e3 days",
      "day",
      "1 1 1 1",
      "--1 day",                   // one sign at most
      "+-1 day",
      "1 -day",
      "1 day;",                    // a byte of no token
      "1 day (one)",
      "1,5 days",
      std::string(300, '-') + "1 day",  // a deep state stack, then the failure
  };
  IntervalReader reader;
  for (const std::string& text : parsingFailures) {
    SCOPED_TRACE(text);
    EXPECT_THROW(reader.Read(text), ParsingFailure);
    EXPECT_THROW(reader.Read(text, true), ParsingFailure);
  }
  // Each number that cannot continue a production pushes a value.
  EXPECT_THROW(reader.Read("1 1 1 1 1"), StackFull);
  // The same objects read on after failures.
  EXPECT_EQ(reader.Read("2 days"), 172'800'000'000);
}

TEST(IntervalLanguage, WordTableAndEmptyAutomaton) {
  auto words = IntervalWords();
  ASSERT_EQ(words.end - words.begin, 2);
  EXPECT_STREQ(words.begin[0].text, "day");
  EXPECT_STREQ(words.begin[1].text, "days");
  EXPECT_EQ(words.end->text, nullptr);
  // Nothing parsed, nothing to read: a requirement failure, not a read past
  // the value stack.
  IntervalAutomaton automaton;
  EXPECT_THROW(automaton.Microseconds(), RequirementFailure);
}

}  // namespace
