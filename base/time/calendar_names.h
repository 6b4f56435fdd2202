// The English three-letter names of months and weekdays.
#pragma once

#include <cstdint>

#include "base/strings/byte_cursor.h"
#include "base/strings/text_encodings.h"
#include "base/strings/utext_range.h"

// "Jan" to "Dec" for months 1 to 12. Throws InvalidMonth for any other month.
UTextRange<UTF8> MonthName(std::int32_t month);

// Copies the month's name into the cursor, as much of it as fits. Throws
// InvalidMonth for a month outside 1 to 12.
void AppendMonthName(ByteCursor& out, std::int32_t month);

// "Sun" to "Sat" for weekdays 0 to 6. Throws InvalidDay for a weekday above 6.
UTextRange<UTF8> WeekdayName(std::uint32_t weekday);

// Copies the weekday's name into the cursor, as much of it as fits. Throws
// InvalidDay for a weekday above 6.
void AppendWeekdayName(ByteCursor& out, std::uint32_t weekday);
