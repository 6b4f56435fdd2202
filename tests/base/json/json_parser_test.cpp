/*
 * Feeds JSON texts to a JSONParser and compares the events its receiver gets, joined into one
 * string with bars between them. Two tables pair texts with their events, and one test runs both
 * through several ways of cutting the text. Later tests cover the limits on number length and
 * nesting, a receiver that throws, and the conversion of numerals to doubles. A parser is given
 * its receiver, then Begin, the pieces through Receive, and End, which refuses an unfinished
 * document.
 */
#include "base/json/json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/errors/data_overflow.h"
#include "base/json/json_reading.h"
#include "base/numerals/floating_point_numeral.h"
#include "json_test_support.h"

namespace {

using json_test::FloatBits;
using json_test::ParseEvents;

std::string Joined(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& event : events) text += (text.empty() ? "" : "|") + event;
  return text;
}

// The default size 0 hands over the whole text in one Receive call; an empty text gives just Begin
// and End.
std::string Events(const std::string& text, std::vector<std::size_t> sizes = {0}) {
  return Joined(ParseEvents(text, sizes));
}

// Comparing bits keeps 0.0 and -0.0 apart, which == would call equal: -0.0 must give
// 8000000000000000.
std::string F(double value) { return "Float:" + FloatBits(value); }

const std::string kFail = "throw:class InvalidJSON";
const std::string kOverflow = "throw:class DataOverflow";

struct EventCase {
  std::string text;
  std::string events;  // between BeginDocument and EndDocument (or the failure)
  bool fails = false;
};

// Valid documents and the events between BeginDocument and EndDocument.
const std::vector<EventCase>& ValidCases() {
  // The static table keeps one address, by which the test below tells the two tables apart. The
  // integer rows mark borders: 9223372036854775807 is the largest Integer and one more becomes
  // UnsignedInteger. -0 is Integer 0, while -0.0 is a Float and keeps its sign.
  static const std::vector<EventCase> cases = {
      {R"({"a":[1,"x"]})",
       "BeginObject|BeginName|Text:a|EndName|BeginArray|Integer:1|BeginString|Text:x|EndString|"
       "EndArray|EndObject"},
      {"\xEF\xBB\xBF[]", "BeginArray|EndArray"},
      {"7", "Integer:7"},
      {"12 ", "Integer:12"},
      {" [ true ,\tfalse ,\r\nnull ] ", "BeginArray|Bool:true|Bool:false|Null|EndArray"},
      {R"({"a":{"b":[]},"c":{}})",
       "BeginObject|BeginName|Text:a|EndName|BeginObject|BeginName|Text:b|EndName|BeginArray|"
       "EndArray|EndObject|BeginName|Text:c|EndName|BeginObject|EndObject|EndObject"},
      {R"({"":""})", "BeginObject|BeginName|EndName|BeginString|EndString|EndObject"},
      {" { \"a\" :\t1 ,\r\n\"b\\\"c\":-2.5e1 , \"d\":\"\" } ",
       "BeginObject|BeginName|Text:a|EndName|Integer:1|BeginName|Text:b\"c|EndName|" + F(-25.0) +
           "|BeginName|Text:d|EndName|BeginString|EndString|EndObject"},
      {"1.0e5", F(1e5)},
      {"1e5", F(1e5)},  // an exponent needs no fraction
      {"1E+22", F(1e22)},
      {"1e-2", F(0.01)},
      {"0e0", F(0.0)},
      {"-0.0", F(-0.0)},
      {"-0", "Integer:0"},
      {"0.3", F(0.3)},
      {"4.9e-324", F(std::numeric_limits<double>::denorm_min())},
      {"-1.5", F(-1.5)},
      {"999999999999999999", "Integer:999999999999999999"},
      {"[-100000000000000000,-0]", "BeginArray|Integer:-100000000000000000|Integer:0|EndArray"},
      {"9223372036854775807", "Integer:9223372036854775807"},
      {"9223372036854775808", "UnsignedInteger:9223372036854775808"},
      {"-9223372036854775808", "Integer:-9223372036854775808"},
      {"18446744073709551615", "UnsignedInteger:18446744073709551615"},
      {R"("\u00e9")", "BeginString|Text:\xC3\xA9|EndString"},
      {R"("\uD83D\uDE00")", "BeginString|Text:\xF0\x9F\x98\x80|EndString"},
      {R"("\u0000")", std::string("BeginString|Text:") + '\0' + "|EndString"},
      {R"("\"\\\/\b\f\n\r\t")", "BeginString|Text:\"\\/\b\f\n\r\t|EndString"},
      {"\"a\tb\xFF\xFE\x01\"", "BeginString|Text:a\tb\xFF\xFE\x01|EndString"},
      {std::string(126, '1') + ".5", F(std::stod(std::string(126, '1') + ".5"))},
  };
  return cases;
}

// Invalid documents and the events delivered before the failure.
const std::vector<EventCase>& InvalidCases() {
  // The events show how far the parser gets before it refuses. A number inside an array is
  // delivered when the next byte ends it, so [1,] gives Integer:1 and [1 does not. In 01 the zero
  // is already a complete number and the second digit is the error. The 128 nines fit the length
  // limit but no integer type, so they fail as InvalidJSON, not as DataOverflow.
  static const std::vector<EventCase> cases = {
      {"", ""},
      {" \t\r\n", ""},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB[]", ""},  // not a mark: the bytes are parsed
      {"[1,]", "BeginArray|Integer:1"},
      {"[,1]", "BeginArray"},
      {"{,}", "BeginObject|BeginName"},
      {R"({"a" 1})", "BeginObject|BeginName|Text:a|EndName"},
      {R"({"a":1,})", "BeginObject|BeginName|Text:a|EndName|Integer:1|BeginName"},
      {R"({"a":})", "BeginObject|BeginName|Text:a|EndName"},
      {"{a:1}", "BeginObject|BeginName"},
      {R"({"a":1, "b" , 2})",
       "BeginObject|BeginName|Text:a|EndName|Integer:1|BeginName|Text:b|EndName"},
      {"[-]", "BeginArray"},
      {"[1.e1]", "BeginArray"},
      {"[1e]", "BeginArray"},
      {"[01]", "BeginArray|Integer:0"},
      {"[1", "BeginArray"},  // a number inside a container ends only at a byte
      {"[1 2]", "BeginArray|Integer:1"},
      {"\"abc", "BeginString|Text:abc"},
      {"1.", ""},
      {".5", ""},
      {"-", ""},
      {"-a", ""},
      {"1.5e", ""},
      {"1e+", ""},
      {"+1", ""},
      {"01", "Integer:0"},
      {"-9223372036854775809", ""},
      {"18446744073709551616", ""},
      {std::string(128, '9'), ""},  // too large, within the length
      {R"("\ud83d")", "BeginString"},
      {R"("\ud83dx")", "BeginString"},
      {R"("\ud83d\u0041")", "BeginString"},
      {R"("\ude00")", "BeginString"},
      {R"("\u12g4")", "BeginString"},
      {R"("\x")", "BeginString"},
      {"true false", "Bool:true"},
      {"tru", ""},
      {"nul", ""},
      {"True", ""},
      {"NaN", ""},
      {"Infinity", ""},
      {"[] x", "BeginArray|EndArray"},
      {"{} {}", "BeginObject|EndObject"},
  };
  return cases;
}

// Every document gives the same events whether it arrives whole, a byte at a
// time, or in pieces of random sizes; pieces may cut a text into more Text
// calls, which the recorder joins.
TEST(JSONParser, EventsDoNotDependOnPieces) {
  std::mt19937 random(7);
  for (const auto* table : {&ValidCases(), &InvalidCases()}) {
    bool valid = table == &ValidCases();
    for (const EventCase& c : *table) {
      std::string expected = "BeginDocument|" + c.events + (c.events.empty() ? "" : "|") +
                             (valid ? "EndDocument" : kFail);
      EXPECT_EQ(Events(c.text), expected) << c.text;
      // ParseEvents repeats the last size, so each byte comes in its own call and cuts fall inside
      // escapes and literals.
      EXPECT_EQ(Events(c.text, {1}), expected) << c.text;
      for (int round = 0; round != 5; ++round) {
        std::vector<std::size_t> sizes;
        for (int i = 0; i != 64; ++i) sizes.push_back(1 + random() % 4);
        EXPECT_EQ(Events(c.text, sizes), expected) << c.text;
      }
    }
  }
}

TEST(JSONParser, NumbersLongerThan128BytesOverflow) {
  // One sign, 125 digits and the two bytes of .5 make exactly 128, the longest numeral accepted.
  std::string longest = "-" + std::string(125, '1') + ".5";
  EXPECT_EQ(longest.size(), 128u);
  EXPECT_EQ(Events(longest), "BeginDocument|" + F(-std::stod(longest.substr(1))) + "|EndDocument");
  // Each numeral is longer than 128 bytes. The last two have the plain value 1, so it is length
  // and not magnitude that counts.
  for (std::string text : {std::string(129, '1'), "[" + std::string(129, '1') + "]",
                           "1." + std::string(200, '0'), "1e" + std::string(127, '0')}) {
    // Single bytes show that the length is counted across pieces. The array case records
    // BeginArray first, so just the ending is compared.
    EXPECT_TRUE(Events(text, {1}).ends_with(kOverflow)) << text;
    EXPECT_THROW(ParseJSON(UTextRange<UTF8>(text)), DataOverflow);
  }
}

TEST(JSONParser, NestingDeeperThanTheLimitIsRefused) {
  const std::size_t limit = JSONParser::kMaxDepth;
  std::string deepest = std::string(limit, '[') + std::string(limit, ']');
  EXPECT_TRUE(ParseJSON(UTextRange<UTF8>(deepest))->IsArray());
  std::string objects;
  for (std::size_t i = 0; i != limit; ++i) objects += "{\"a\":";
  EXPECT_TRUE(ParseJSON(UTextRange<UTF8>(objects + "1" + std::string(limit, '}')))->IsObject());

  // The first text is closed properly, so its one extra level is the sole reason to refuse it. The
  // other two are never closed and would be invalid anyway; they check that a million levels end
  // in InvalidJSON and not in an exhausted stack.
  for (const std::string& text :
       {std::string(limit + 1, '[') + std::string(limit + 1, ']'), std::string(1000000, '['),
        [] {
          std::string nested;
          for (int i = 0; i != 1000000; ++i) nested += "{\"a\":[";
          return nested;
        }()}) {
    EXPECT_THROW(ParseJSON(UTextRange<UTF8>(text)), InvalidJSON);
  }
  // Depth counts open containers, not containers seen.
  std::string siblings;
  // The text opens 4001 containers but has at most three open at once. The final 0 gives the last
  // comma a value to precede.
  for (int i = 0; i != 2000; ++i) siblings += "[[]],";
  EXPECT_TRUE(ParseJSON(UTextRange<UTF8>("[" + siblings + "0]"))->IsArray());
}

class ThrowingReceiver : public json_test::EventRecorder {
 public:
  struct Refused {};
  void Integer(std::int64_t) override { throw Refused(); }
};

TEST(JSONParser, ReceiverExceptionsPassAndTheParserCanBeUsedAgain) {
  ThrowingReceiver receiver;
  JSONParser parser;
  parser.SetReceiver(&receiver);
  parser.Begin(0);
  const char text[] = "[1]";
  // The 1 is delivered when the closing bracket arrives, so the exception leaves Receive in the
  // middle of the array.
  EXPECT_THROW(parser.Receive(text, text + 3), ThrowingReceiver::Refused);

  json_test::EventRecorder recorder;
  parser.SetReceiver(&recorder);
  // The first document stops after a comma, so End refuses it. The second must be read as a fresh
  // top-level string: if Begin kept the open array, End would refuse this one too.
  for (const char* document : {"[\"a\",", "\"b\""}) {
    parser.Begin(0);
    try {
      parser.Receive(document, document + std::strlen(document));
      parser.End();
    } catch (const InvalidJSON&) {
      recorder.events.push_back("throw");
    }
  }
  EXPECT_EQ(Joined(recorder.events),
            "BeginDocument|BeginArray|BeginString|Text:a|EndString|throw|"
            "BeginDocument|BeginString|Text:b|EndString|EndDocument");
}

TEST(FloatingPointNumeral, ValuesAndRefusals) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::string zeros(900, '0');
  // Half of the smallest double lies between 2.4703282292062327e-324 and 2.4703282292062328e-324,
  // so the first gives 0 and the second 4.9e-324. 9007199254740993 is 2^53 + 1, midway between two
  // doubles, and goes to the even one; a 1 after 900 more zeros tips it upwards. Exponents too
  // long for an integer still give infinity or zero, and a zero mantissa stays zero.
  struct Case {
    std::string text;
    double value;
  } const cases[] = {
      {"0.3", 0.3},
      {"0.1", 0.1},
      {"1 000.5", 1000.5},
      {"-0.25e2", -25.0},
      {" - 1.5", -1.5},
      {"1.5e+ 3", 1500.0},
      {"-.5", -0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"4.9e-324", 4.9e-324},
      {"2.4703282292062328e-324", 4.9e-324},
      {"2.4703282292062327e-324", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"1e999999999999999999999999", inf},
      {"1e-999999999999999999999999", 0.0},
      {"0e999999999999999999999999", 0.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"9007199254740993", 9007199254740992.0},  // a tie: to even
      // Digits far beyond those kept still decide a tie.
      {"9007199254740993." + zeros + "1", 9007199254740994.0},
      {"1" + zeros + "e-900", 1.0},
      {"0." + zeros + "1e901", 1.0},
      {" -Inf", -inf},
      {"+ infinity ", inf},
      {"INF", inf},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatBits(ParseFloatingPointNumeral(UTextRange<UTF8>(c.text))), FloatBits(c.value))
        << c.text;
  }
  // NaN has many bit patterns and differs from itself, so isnan takes the place of a comparison.
  EXPECT_TRUE(std::isnan(ParseFloatingPointNumeral(" NaN ")));
  EXPECT_EQ(FloatBits(ParseFloatingPointNumeral("-0.0")), FloatBits(-0.0));
  // A number needs a digit in its mantissa and, after an e, in its exponent. A minus is accepted
  // before inf but refused before nan.
  for (const char* text : {"-nan", "1e", ".", "", " ", "x.5", "1.2.3", "+-1", "1e+-1", "1x",
                           "infinit", "- inf x", "1e5.5", "--1"}) {
    EXPECT_THROW(ParseFloatingPointNumeral(text), NotAFloatingPoint) << text;
  }
}

}  // namespace
