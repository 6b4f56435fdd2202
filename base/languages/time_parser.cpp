#include "base/languages/time_parser.h"

using namespace TimeLanguage;

namespace {

using S = TimeRPNSemantics;
template <std::size_t Length>
using Production = ParserProductionRecord<S, Length>;

// The productions in the order in which they are added. Where alternatives
// share leading symbols, the longer ones come first: after a month the four-,
// three- and two-digit years; after two digits a day before an hour; after
// "hh:mm" the seconds before the reduction to a time; after the time the four
// zone forms before the text without a zone.
struct TimeGrammarData : TimeGrammarTable {
  Production<2> fourDigitYear{kMonthAndYear, {kMonth, kFourDigits}, nullptr, kEnd};
  Production<2> threeDigitYear{kMonthAndYear, {kMonth, kThreeDigits}, nullptr, kEnd};
  Production<2> twoDigitYear{kMonthAndYear, {kMonth, kTwoDigits}, &S::AddCentury, kEnd};
  Production<2> oneDigitDay{kDate, {kOneDigit, kMonthAndYear}, &S::Date, kEnd};
  Production<2> twoDigitDay{kDate, {kTwoDigits, kMonthAndYear}, &S::Date, kEnd};
  ThreeSymbolProduction<S> weekday{kDateWithWeekday, {kWeekday, kComma, kDate}, &S::DayOfWeek,
                                   kEnd};
  Production<1> noWeekday{kDateWithWeekday, {kDate}, nullptr, kEnd};
  ThreeSymbolProduction<S> hoursMinutes{
      kHoursMinutes, {kTwoDigits, kColon, kTwoDigits}, nullptr, kEnd};
  ThreeSymbolProduction<S> seconds{
      kTimeOfDay, {kHoursMinutes, kColon, kTwoDigits}, &S::HoursMinutesSeconds, kEnd};
  Production<1> noSeconds{kTimeOfDay, {kHoursMinutes}, &S::HoursMinutes, kEnd};
  FourSymbolProduction<S> positiveZone{
      kEnd, {kDateWithWeekday, kTimeOfDay, kPlus, kFourDigits}, &S::PositiveZone, kEnd};
  FourSymbolProduction<S> negativeZone{
      kEnd, {kDateWithWeekday, kTimeOfDay, kMinus, kFourDigits}, &S::NegativeZone, kEnd};
  ThreeSymbolProduction<S> zoneName{
      kEnd, {kDateWithWeekday, kTimeOfDay, kZoneName}, &S::Zone, kEnd};
  // A military letter is read but sets no zone: RFC 1123 notes that RFC 822
  // gives their signs reversed, so they carry no information.
  ThreeSymbolProduction<S> militaryZone{
      kEnd, {kDateWithWeekday, kTimeOfDay, kMilitaryZone}, nullptr, kEnd};
  Production<2> noZone{kEnd, {kDateWithWeekday, kTimeOfDay}, nullptr, kEnd};

  TimeGrammarData() {
    Add(fourDigitYear);
    Add(threeDigitYear);
    Add(twoDigitYear);
    Add(oneDigitDay);
    Add(twoDigitDay);
    Add(weekday);
    Add(noWeekday);
    Add(hoursMinutes);
    Add(seconds);
    Add(noSeconds);
    Add(positiveZone);
    Add(negativeZone);
    Add(zoneName);
    Add(militaryZone);
    Add(noZone);
  }
};

}  // namespace

const TimeGrammarTable& TimeGrammar() {
  static const TimeGrammarData* const grammar = new TimeGrammarData();
  return *grammar;
}

TimeParser::TimeParser(TimeRPNSemantics& semantics)
    : semantics_(&semantics), parser_(TimeGrammar(), semantics) {}

void TimeParser::ShiftValue(std::int32_t symbol, std::int32_t value) {
  parser_.Shift(symbol);
  semantics_->Number(value);
  parser_.PushPending();
}

void TimeParser::ReservedWord(std::uint64_t, std::uint64_t, TimeParsingAction action) {
  ShiftValue(action.kind, action.value);
}

void TimeParser::UnknownWord(std::uint64_t, std::uint64_t, const std::uint8_t*,
                             const std::uint8_t*) {
  throw ParsingFailure();
}

void TimeParser::LongWord(std::uint64_t, std::uint64_t) { throw ParsingFailure(); }

// A numeral of up to four digits is at most 9,999, so its value fits.
void TimeParser::OneDigit(std::uint32_t value) {
  ShiftValue(kOneDigit, static_cast<std::int32_t>(value));
}

void TimeParser::TwoDigits(std::uint32_t value) {
  ShiftValue(kTwoDigits, static_cast<std::int32_t>(value));
}

void TimeParser::ThreeDigits(std::uint32_t value) {
  ShiftValue(kThreeDigits, static_cast<std::int32_t>(value));
}

void TimeParser::FourDigits(std::uint32_t value) {
  ShiftValue(kFourDigits, static_cast<std::int32_t>(value));
}

void TimeParser::LongNumeral() { throw ParsingFailure(); }

void TimeParser::Character(std::uint64_t, std::uint64_t, std::uint8_t byte) {
  switch (byte) {
    case ',':
      parser_.ShiftToken(kComma);
      break;
    case ':':
      parser_.ShiftToken(kColon);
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

void TimeParser::Begin() { parser_.Begin(); }

void TimeParser::End(std::uint64_t) { parser_.End(); }
