/*
 * Picks a lexeme by the first byte of each token. The lexeme objects are members used again for
 * token after token, and all but the white space one report to the same parser.
 */
#include "base/languages/interval_lexer.h"

#include "base/pipeline/ascii_case_filters.h"
#include "base/strings/ascii.h"

using namespace IntervalLanguage;

namespace {

// Sorted by text; the entry with a null text ends the table.
const ReservedWordEntry<PartOfSpeech> kIntervalWords[] = {
    {"day", kDayWord},
    {"days", kDayWord},
    {nullptr, kEnd},
};

// The point is included because a numeral may begin with its fraction, as in ".5".
constexpr ByteSet kNumeralStart = ByteSet("0123456789.");

}  // namespace

ReservedWordTable<PartOfSpeech> IntervalWords() {
  static const ReservedWordTable<PartOfSpeech> table{
      kIntervalWords, kIntervalWords + CountReservedWords(kIntervalWords)};
  return table;
}

IntervalLexer::IntervalLexer(IntervalParser& parser)
    : Lexer(parser),
      words_(Ascii::Letters(), wordBuffer_, wordBuffer_ + sizeof wordBuffer_,
             &Ascii::CaseLoweringFilter::Instance(), parser, IntervalWords()),
      numeral_(parser),
      whitespace_(Ascii::Whitespace()),
      character_(parser) {}

Lexeme& IntervalLexer::ChooseLexeme(std::uint8_t byte) {
  if (Ascii::Whitespace().Contains(byte)) return whitespace_;
  if (Ascii::Letters().Contains(byte)) return words_;
  if (kNumeralStart.Contains(byte)) return numeral_;
  // Bytes outside the language also end up here as one-byte tokens, so it is the parser that
  // rejects them.
  return character_;
}
