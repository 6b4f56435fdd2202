/*
 * Translates tokens into grammar symbols for a shift-reduce parser, whose reductions call the
 * semantics object. Words and punctuation are bare symbols, while a numeral also puts its value on
 * the semantics' own stack. For "1 day, 2:03:04", Days turns 1 into 86400, HoursMinutesSeconds
 * turns 2, 3 and 4 into 7384, and Add leaves 93784.
 */
#include "base/languages/interval_parser.h"

using namespace IntervalLanguage;

namespace {

using S = IntervalRPNSemantics;
template <std::size_t Length>
using Production = ParserProductionRecord<S, Length>;

// The productions in the order in which they are added: the longer
// alternatives that share a first symbol come before the shorter ones.
struct IntervalGrammarData : IntervalGrammarTable {
  // Both words carry the same symbol, so "1 days" and "2 day" are accepted too.
  Production<2> days{kDays, {kNumeral, kDayWord}, &S::Days, kEnd};
  Production<5> time{kHoursMinutesSeconds,
                     {kNumeral, kColon, kNumeral, kColon, kNumeral},
                     &S::HoursMinutesSeconds,
                     kEnd};
  Production<3> daysAndTime{
      kUnsignedInterval, {kDays, kComma, kHoursMinutesSeconds}, &S::Add, kEnd};
  // No operation is needed, as the value of the days is already that of the interval.
  Production<1> daysAlone{kUnsignedInterval, {kDays}, nullptr, kEnd};
  Production<1> timeAlone{kUnsignedInterval, {kHoursMinutesSeconds}, nullptr, kEnd};
  // The sign applies to the finished sum: "-1 day, 0:00:01" is -(86400 + 1) = -86401 seconds.
  Production<2> negative{kEnd, {kMinus, kUnsignedInterval}, &S::Negate, kEnd};
  Production<2> positive{kEnd, {kPlus, kUnsignedInterval}, nullptr, kEnd};
  Production<1> unsignedInterval{kEnd, {kUnsignedInterval}, nullptr, kEnd};

  IntervalGrammarData() {
    Add(days);
    Add(time);
    Add(daysAndTime);
    Add(daysAlone);
    Add(timeAlone);
    Add(negative);
    Add(positive);
    Add(unsignedInterval);
  }
};

}  // namespace

const IntervalGrammarTable& IntervalGrammar() {
  // The root table points into the productions stored beside it, so the object must stay where it
  // was built.
  static const IntervalGrammarData* const grammar = new IntervalGrammarData();
  return *grammar;
}

IntervalParser::IntervalParser(IntervalRPNSemantics& semantics)
    : semantics_(&semantics), parser_(IntervalGrammar(), semantics) {}

void IntervalParser::ReservedWord(std::uint64_t, std::uint64_t, PartOfSpeech value) {
  parser_.ShiftToken(value);
}

void IntervalParser::UnknownWord(std::uint64_t, std::uint64_t, const std::uint8_t*,
                                 const std::uint8_t*) {
  throw ParsingFailure();
}

void IntervalParser::LongWord(std::uint64_t, std::uint64_t) { throw ParsingFailure(); }

// A text such as "1.2.3" arrives as two numerals, 1.2 and 0.3, which no production allows side by
// side.
void IntervalParser::Number(double value) {
  parser_.Shift(kNumeral);
  semantics_->Number(value);
  parser_.PushPending();
}

void IntervalParser::Character(std::uint64_t, std::uint64_t, std::uint8_t byte) {
  switch (byte) {
    case ':':
      parser_.ShiftToken(kColon);
      break;
    case ',':
      parser_.ShiftToken(kComma);
      break;
    case '+':
      parser_.ShiftToken(kPlus);
      break;
    case '-':
      parser_.ShiftToken(kMinus);
      break;
    default:
      throw ParsingFailure();
  }
}

void IntervalParser::Begin() { parser_.Begin(); }

void IntervalParser::End(std::uint64_t) { parser_.End(); }
