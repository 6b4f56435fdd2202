// Reading RFC 822 / RFC 1123 date-times, such as the effective dates that
// FormatTimePoint writes: "Mon, 14 Dec 2026 17:44:20 -0600".
#pragma once

#include "base/languages/time_automaton.h"
#include "base/strings/debuggable_exception.h"
#include "base/strings/text_encodings.h"
#include "base/strings/utext_range.h"
#include "base/time/date_time.h"

// The text is a date-time of the language but not a usable one.
class InvalidTime : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidTime")
};

// The date does not exist (31 Feb 2020, day 0).
class NoSuchDate : public InvalidTime {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoSuchDate")
};

// The time of day is out of range (hour 24, minute or second 60).
class NoSuchTimeOfDay : public InvalidTime {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoSuchTimeOfDay")
};

// The weekday name is not the weekday of the date.
class WrongDayOfWeek : public InvalidTime {
 public:
  OXL_EXCEPTION_TYPE_NAME("WrongDayOfWeek")
};

// The text gives no usable zone (none, or a military letter).
class NoTimeZone : public InvalidTime {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoTimeZone")
};

// Reads the text into the automaton, then checks the date (NoSuchDate), the
// time of day (NoSuchTimeOfDay) and the weekday (WrongDayOfWeek), in this
// order. A text outside the language raises ParsingFailure, a run of values
// longer than the automaton's stack StackFull. The zone is not checked.
void ParseDateTimeInto(const UTextRange<UTF8>& text, TimeAutomaton& automaton);

// The date, time of day and zone of the text: local time in the text's zone,
// so ToTimePoint of the result is the instant. Throws as ParseDateTimeInto,
// and NoTimeZone when the text gives no usable zone.
DateTime ParseDateTime(const UTextRange<UTF8>& text);
