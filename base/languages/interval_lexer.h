// The lexer of the interval language: white space between tokens, the words
// "day" and "days" in any case, numerals with optional fractions, and single
// punctuation characters. All tokens go to an IntervalParser.
#pragma once

#include <cstdint>

#include "base/languages/character_lexeme.h"
#include "base/languages/floating_point_numeral_lexeme.h"
#include "base/languages/ignored_text_lexeme.h"
#include "base/languages/interval_parser.h"
#include "base/languages/lexer.h"
#include "base/languages/reserved_word_lexeme.h"

// The reserved words {"day", "days"}, found on first use.
ReservedWordTable<IntervalLanguage::PartOfSpeech> IntervalWords();

class IntervalLexer : public Lexer {
 public:
  // The parser must outlive the lexer.
  explicit IntervalLexer(IntervalParser& parser);

 protected:
  Lexeme& ChooseLexeme(std::uint8_t byte) override;

 private:
  // Words of up to four letters fit; longer ones are long words.
  std::uint8_t wordBuffer_[5];
  ReservedWordLexeme<IntervalLanguage::PartOfSpeech> words_;
  FloatingPointNumeralLexeme numeral_;
  IgnoredTextLexeme whitespace_;
  CharacterLexeme character_;
};
