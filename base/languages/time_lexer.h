// The lexer of the date-time language: white space between tokens, names of
// up to three letters in any case (weekdays, months, zones, military
// letters), numerals by their number of digits, and single punctuation
// characters. All tokens go to a TimeParser.
#pragma once

#include <cstdint>

#include "base/languages/character_lexeme.h"
#include "base/languages/ignored_text_lexeme.h"
#include "base/languages/lexer.h"
#include "base/languages/reserved_word_lexeme.h"
#include "base/languages/time_numeral_lexeme.h"
#include "base/languages/time_parser.h"

// The 54 names of the language, sorted, found on first use.
ReservedWordTable<TimeParsingAction> TimeWords();

class TimeLexer : public Lexer {
 public:
  // The parser must outlive the lexer.
  explicit TimeLexer(TimeParser& parser);

 protected:
  Lexeme& ChooseLexeme(std::uint8_t byte) override;

 private:
  // Words of up to three letters fit; longer ones are long words.
  std::uint8_t wordBuffer_[4];
  ReservedWordLexeme<TimeParsingAction> words_;
  TimeNumeralLexeme numeral_;
  IgnoredTextLexeme whitespace_;
  CharacterLexeme character_;
};
