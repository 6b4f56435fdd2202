// The parser of the date-time language: RFC 822 date-times as refined by
// RFC 1123 (section 5.2.14), read into a DateTime by a TimeRPNSemantics.
//
//   date-time = [weekday ","] day month year hh ":" mm [":" ss] [zone]
//   day       = 1 or 2 digits;  year = 2, 3 or 4 digits
//   zone      = ("+" | "-") 4 digits | zone name | military letter
//
// Names are three letters at most and ignore case; hours, minutes and seconds
// have exactly two digits. White space may stand between any two tokens and
// is never required.
#pragma once

#include <cstdint>

#include "base/languages/lexeme_acceptors.h"
#include "base/languages/shift_reduce_parser.h"
#include "base/languages/time_automaton.h"
#include "base/languages/time_numeral_lexeme.h"

namespace TimeLanguage {

// The grammar symbols; 17 is not used.
enum Symbol : std::int32_t {
  kWeekday = 0,
  kMonth = 1,
  kOneDigit = 2,
  kTwoDigits = 3,
  kThreeDigits = 4,
  kFourDigits = 5,
  kZoneName = 6,
  kMilitaryZone = 7,
  kComma = 8,
  kColon = 9,
  kPlus = 10,
  kMinus = 11,
  kHoursMinutes = 12,
  kTimeOfDay = 13,
  kMonthAndYear = 14,
  kDate = 15,
  kDateWithWeekday = 16,
  kEnd = 18,  // the end of the text; the whole date-time
};

}  // namespace TimeLanguage

// What a word of the date-time language is: its symbol (weekday, month, zone
// name or military letter) and its value (weekday number, month number, or
// zone offset in seconds).
struct TimeParsingAction {
  std::int32_t kind;
  std::int32_t value;
};

using TimeGrammarTable = ParserGrammar<TimeRPNSemantics, TimeLanguage::kEnd>;

// The grammar, built on first use (thread-safe) and never freed.
const TimeGrammarTable& TimeGrammar();

class TimeLexemeAcceptor : public ReservedWordAcceptor<TimeParsingAction>,
                           public TimeNumeralLexemeAcceptor,
                           public CharacterLexemeAcceptor,
                           public EndLexemeAcceptor {};

// Turns the time lexer's tokens into grammar symbols. Every text outside the
// language raises ParsingFailure from the lexer's Receive or End.
class TimeParser : public TimeLexemeAcceptor {
 public:
  // The semantics object must outlive the parser.
  explicit TimeParser(TimeRPNSemantics& semantics);

  void ReservedWord(std::uint64_t start, std::uint64_t end, TimeParsingAction action) override;
  // ParsingFailure.
  void UnknownWord(std::uint64_t start, std::uint64_t end, const std::uint8_t* textBegin,
                   const std::uint8_t* textEnd) override;
  // ParsingFailure.
  void LongWord(std::uint64_t start, std::uint64_t end) override;
  void OneDigit(std::uint32_t value) override;
  void TwoDigits(std::uint32_t value) override;
  void ThreeDigits(std::uint32_t value) override;
  void FourDigits(std::uint32_t value) override;
  // ParsingFailure.
  void LongNumeral() override;
  // "," ":" "+" "-"; any other byte is a ParsingFailure.
  void Character(std::uint64_t start, std::uint64_t end, std::uint8_t byte) override;
  // Resets the parser and the semantics.
  void Begin() override;
  // Completes the date-time; ParsingFailure when it cannot be completed.
  void End(std::uint64_t offset) override;

 private:
  void ShiftValue(std::int32_t symbol, std::int32_t value);

  TimeRPNSemantics* semantics_;
  ShiftReduceParser<TimeRPNSemantics, TimeLanguage::kEnd> parser_;
};
