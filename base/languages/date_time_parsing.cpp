/*
 * Pushes the text through a lexer and a parser into the automaton, then checks the values gathered
 * there.
 */
#include "base/languages/date_time_parsing.h"

#include <cstdint>

#include "base/languages/time_lexer.h"
#include "base/languages/time_parser.h"

void ParseDateTimeInto(const UTextRange<UTF8>& text, TimeAutomaton& automaton) {
  TimeParser parser(automaton);
  TimeLexer lexer(parser);
  lexer.Begin();
  lexer.Receive(reinterpret_cast<const std::uint8_t*>(text.begin()),
                reinterpret_cast<const std::uint8_t*>(text.end()));
  lexer.End();
  const DateTime& result = automaton.Result();
  if (!result.date.IsValid()) throw NoSuchDate();
  if (!result.time.IsValid()) throw NoSuchTimeOfDay();
  // The date is checked first, so an impossible date with a wrong weekday raises NoSuchDate.
  if (!automaton.WeekdayMatches()) throw WrongDayOfWeek();
}

DateTime ParseDateTime(const UTextRange<UTF8>& text) {
  TimeAutomaton automaton;
  ParseDateTimeInto(text, automaton);
  // Checked last: a text with a bad hour and no zone raises NoSuchTimeOfDay.
  if (!automaton.ZoneGiven()) throw NoTimeZone();
  return automaton.Result();
}
