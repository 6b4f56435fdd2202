/*
 * Splits date-time text into tokens for a TimeParser. The first byte of a token selects one of
 * four lexemes, which then consumes the text and reports to the parser, except for white space,
 * which is dropped. Words are lowered in case and looked up in a constant sorted table, whose
 * entry supplies both the grammar symbol and the number that the semantics receives.
 */
#include "base/languages/time_lexer.h"

#include "base/pipeline/ascii_case_filters.h"
#include "base/strings/ascii.h"

using namespace TimeLanguage;

namespace {

constexpr std::int32_t kHour = 3600;

// Sorted by text in byte order; the entry with a null text ends the table.
// Weekdays carry their number (Sunday 0), months theirs (January 1), zones
// their offset from UTC in seconds; military letters a-i, k-m are +1 to +12
// hours, n-y -1 to -12 hours, z is UTC.
const ReservedWordEntry<TimeParsingAction> kTimeWords[] = {
    {"a", {kMilitaryZone, 1 * kHour}},    {"apr", {kMonth, 4}},
    {"aug", {kMonth, 8}},                 {"b", {kMilitaryZone, 2 * kHour}},
    {"c", {kMilitaryZone, 3 * kHour}},    {"cdt", {kZoneName, -5 * kHour}},
    {"cst", {kZoneName, -6 * kHour}},     {"d", {kMilitaryZone, 4 * kHour}},
    {"dec", {kMonth, 12}},                {"e", {kMilitaryZone, 5 * kHour}},
    {"edt", {kZoneName, -4 * kHour}},     {"est", {kZoneName, -5 * kHour}},
    {"f", {kMilitaryZone, 6 * kHour}},    {"feb", {kMonth, 2}},
    {"fri", {kWeekday, 5}},               {"g", {kMilitaryZone, 7 * kHour}},
    {"gmt", {kZoneName, 0}},              {"h", {kMilitaryZone, 8 * kHour}},
    {"i", {kMilitaryZone, 9 * kHour}},    {"jan", {kMonth, 1}},
    {"jul", {kMonth, 7}},                 {"jun", {kMonth, 6}},
    {"k", {kMilitaryZone, 10 * kHour}},   {"l", {kMilitaryZone, 11 * kHour}},
    {"m", {kMilitaryZone, 12 * kHour}},   {"mar", {kMonth, 3}},
    {"may", {kMonth, 5}},                 {"mdt", {kZoneName, -6 * kHour}},
    {"mon", {kWeekday, 1}},               {"mst", {kZoneName, -7 * kHour}},
    {"n", {kMilitaryZone, -1 * kHour}},   {"nov", {kMonth, 11}},
    {"o", {kMilitaryZone, -2 * kHour}},   {"oct", {kMonth, 10}},
    {"p", {kMilitaryZone, -3 * kHour}},   {"pdt", {kZoneName, -7 * kHour}},
    {"pst", {kZoneName, -8 * kHour}},     {"q", {kMilitaryZone, -4 * kHour}},
    {"r", {kMilitaryZone, -5 * kHour}},   {"s", {kMilitaryZone, -6 * kHour}},
    {"sat", {kWeekday, 6}},               {"sep", {kMonth, 9}},
    {"sun", {kWeekday, 0}},               {"t", {kMilitaryZone, -7 * kHour}},
    {"thu", {kWeekday, 4}},               {"tue", {kWeekday, 2}},
    {"u", {kMilitaryZone, -8 * kHour}},   {"ut", {kZoneName, 0}},
    {"v", {kMilitaryZone, -9 * kHour}},   {"w", {kMilitaryZone, -10 * kHour}},
    {"wed", {kWeekday, 3}},               {"x", {kMilitaryZone, -11 * kHour}},
    {"y", {kMilitaryZone, -12 * kHour}},  {"z", {kMilitaryZone, 0}},
    {nullptr, {kEnd, 0}},
};

}  // namespace

// The range is counted once, on the first call, and stops before the null entry, so the binary
// search never compares a null text. A new name must go in at its place in byte order, or the
// search can miss it and its neighbours.
ReservedWordTable<TimeParsingAction> TimeWords() {
  static const ReservedWordTable<TimeParsingAction> table{
      kTimeWords, kTimeWords + CountReservedWords(kTimeWords)};
  return table;
}

// The word lexeme writes into wordBuffer_ and counts a word as long once the buffer is full, so
// four bytes admit three letters: "Sep" is lowered to "sep" and found, while "Sept" fills the
// buffer and is rejected by the parser as a long word.
TimeLexer::TimeLexer(TimeParser& parser)
    : Lexer(parser),
      words_(Ascii::Letters(), wordBuffer_, wordBuffer_ + sizeof wordBuffer_,
             &Ascii::CaseLoweringFilter::Instance(), parser, TimeWords()),
      numeral_(parser),
      whitespace_(Ascii::Whitespace()),
      character_(parser) {}

// The three sets share no byte, so the order of the tests does not affect the choice. Whatever is
// left, such as ":" or "/", goes to the parser as a single character, and the parser decides
// whether it belongs to the language.
Lexeme& TimeLexer::ChooseLexeme(std::uint8_t byte) {
  if (Ascii::Whitespace().Contains(byte)) return whitespace_;
  if (Ascii::Letters().Contains(byte)) return words_;
  if (Ascii::Digits().Contains(byte)) return numeral_;
  return character_;
}
