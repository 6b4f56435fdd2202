// The date text the system writes, in the style of RFC 1123 (section 5.2.14)
// with a numeric zone: "Mon, 14 Dec 2026 17:44:20 -0600".
//
// Day, hour, minute, second and the zone's hours and minutes have at least two
// digits, the year at least four; the text of a year of up to four digits is
// 31 bytes. Names and numbers are written as far as they fit into the room
// left; a separator or the zone sign that finds no room throws DataOverflow.
#pragma once

#include "base/strings/byte_cursor.h"
#include "base/strings/const_data.h"
#include "base/time/date_time.h"

// "Mon, 14 Dec 2026": weekday, ", ", day, " ", month, " ", year. Throws
// InvalidMonth for a month outside 1 to 12.
void FormatDate(ByteCursor& out, const Date& date);

// "17:44:20".
void FormatTimeOfDay(ByteCursor& out, const TimeOfDay& time);

// "-0600": "-" for a negative offset, else "+", then the whole hours and the
// remaining whole minutes of the offset in seconds (its seconds are dropped).
void FormatZoneOffset(ByteCursor& out, const TimeZone& zone);

// The whole text: date, " ", time, " ", zone.
ConstData<31> FormatDateTime(const DateTime& dateTime);

// The text of the instant's local date and time in the zone.
ConstData<31> FormatTimePoint(TimePoint instant, const TimeZone& zone);

// The instant's local date and time in the zone as a date text keeps it:
// DateTime(instant, zone) when its year lies in 0 to 9999, the years whose
// text holds the whole zone and reads back; else the nearest end of those
// years in the zone, 0000-01-01 00:00:00 for an instant before them and
// 9999-12-31 23:59:59 for one after them.
DateTime KeptDateTime(TimePoint instant, const TimeZone& zone);
