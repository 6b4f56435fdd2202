/*
 * Maps month and weekday numbers to fixed English abbreviations, as a range over a string literal
 * or copied into a cursor. The Append functions go through the lookups, so a number out of range
 * throws before anything is written.
 */
#include "base/time/calendar_names.h"

#include "base/pipeline/copy_to_cursor.h"
#include "base/time/calendar.h"

namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void Append(ByteCursor& out, const UTextRange<UTF8>& name) {
  CopyToCursor(out, reinterpret_cast<const std::uint8_t*>(name.begin()),
               reinterpret_cast<const std::uint8_t*>(name.end()));
}

}  // namespace

UTextRange<UTF8> MonthName(std::int32_t month) {
  if (month < 1 || month > 12) throw InvalidMonth();
  return UTextRange<UTF8>(kMonthNames[month - 1]);
}

void AppendMonthName(ByteCursor& out, std::int32_t month) { Append(out, MonthName(month)); }

UTextRange<UTF8> WeekdayName(std::uint32_t weekday) {
  // One test is enough for an unsigned parameter: a -1 converted on the way in arrives as
  // 4,294,967,295.
  if (weekday > 6) throw InvalidDay();
  return UTextRange<UTF8>(kWeekdayNames[weekday]);
}

void AppendWeekdayName(ByteCursor& out, std::uint32_t weekday) { Append(out, WeekdayName(weekday)); }
