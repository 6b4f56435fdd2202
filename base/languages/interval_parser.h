// The parser of the interval language: durations such as "1 day", "2 days",
// "1 day, 2:03:04" and "-0:30:00", read into seconds by an
// IntervalRPNSemantics.
//
//   interval = ["+" | "-"] (days ["," time] | time)
//   days     = number ("day" | "days")
//   time     = number ":" number ":" number
//
// Numbers may have fractions and are not range-checked; the sign applies to
// the whole interval.
#pragma once

#include <cstdint>

#include "base/languages/interval_automaton.h"
#include "base/languages/lexeme_acceptors.h"
#include "base/languages/shift_reduce_parser.h"

namespace IntervalLanguage {

// The grammar symbols. A reserved word carries the symbol it is; the only
// one is kDayWord.
enum PartOfSpeech : std::int32_t {
  kNumeral = 0,
  kDayWord = 1,  // "day" or "days"
  kColon = 2,
  kComma = 3,
  kPlus = 4,
  kMinus = 5,
  kDays = 6,
  kHoursMinutesSeconds = 7,
  kUnsignedInterval = 8,
  kEnd = 9,  // the end of the text; the whole interval
};

}  // namespace IntervalLanguage

using IntervalGrammarTable = ParserGrammar<IntervalRPNSemantics, IntervalLanguage::kEnd>;

// The grammar, built on first use (thread-safe) and never freed.
const IntervalGrammarTable& IntervalGrammar();

class IntervalLexemeAcceptor : public ReservedWordAcceptor<IntervalLanguage::PartOfSpeech>,
                               public FloatingPointNumeralLexemeAcceptor,
                               public CharacterLexemeAcceptor,
                               public EndLexemeAcceptor {};

// Turns the interval lexer's tokens into grammar symbols. Every text outside
// the language raises ParsingFailure from the lexer's Receive or End.
class IntervalParser : public IntervalLexemeAcceptor {
 public:
  // The semantics object must outlive the parser.
  explicit IntervalParser(IntervalRPNSemantics& semantics);

  void ReservedWord(std::uint64_t start, std::uint64_t end,
                    IntervalLanguage::PartOfSpeech value) override;
  // ParsingFailure.
  void UnknownWord(std::uint64_t start, std::uint64_t end, const std::uint8_t* textBegin,
                   const std::uint8_t* textEnd) override;
  // ParsingFailure.
  void LongWord(std::uint64_t start, std::uint64_t end) override;
  void Number(double value) override;
  // ":" "," "+" "-"; any other byte is a ParsingFailure.
  void Character(std::uint64_t start, std::uint64_t end, std::uint8_t byte) override;
  // Resets the parser and the semantics.
  void Begin() override;
  // Completes the interval; ParsingFailure when it cannot be completed.
  void End(std::uint64_t offset) override;

 private:
  IntervalRPNSemantics* semantics_;
  ShiftReduceParser<IntervalRPNSemantics, IntervalLanguage::kEnd> parser_;
};
