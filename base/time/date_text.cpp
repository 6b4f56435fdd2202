/*
 * Builds the date text piece by piece, each helper writing at the cursor where the one before it
 * stopped. FormatDateTime runs the date, time and zone writers over one stack buffer and copies
 * what was written into its result. KeptDateTime is separate from the writing: it limits an
 * instant to the years whose text fits that buffer.
 */
#include "base/time/date_text.h"

#include <cstdint>

#include "base/numerals/numerals.h"
#include "base/pipeline/copy_to_cursor.h"
#include "base/pipeline/put_byte.h"
#include "base/time/calendar_names.h"

namespace {

template <std::size_t N>
void AppendNumeral(ByteCursor& out, const ConstData<N>& numeral) {
  CopyToCursor(out, numeral.begin(), numeral.end());
}

void AppendNumber(ByteCursor& out, std::uint32_t value, unsigned minDigits) {
  AppendNumeral(out, UnsignedDecimalNumeral(value, minDigits));
}

}  // namespace

void FormatDate(ByteCursor& out, const Date& date) {
  AppendWeekdayName(out, date.Weekday());
  PutByte(out, ',');
  PutByte(out, ' ');
  AppendNumber(out, date.day, 2);
  PutByte(out, ' ');
  AppendMonthName(out, date.month);
  PutByte(out, ' ');
  // Padded to four digits, so year 5 gives "0005"; a negative year, read as unsigned, would give
  // ten digits.
  AppendNumber(out, static_cast<std::uint32_t>(date.year), 4);
}

void FormatTimeOfDay(ByteCursor& out, const TimeOfDay& time) {
  AppendNumber(out, time.hour, 2);
  PutByte(out, ':');
  AppendNumber(out, time.minute, 2);
  PutByte(out, ':');
  AppendNumber(out, time.second, 2);
}

void FormatZoneOffset(ByteCursor& out, const TimeZone& zone) {
  // Widened to 64 bits because the lowest 32-bit offset has no positive counterpart in 32 bits.
  const std::int64_t offset = zone.offsetSeconds;
  PutByte(out, offset < 0 ? '-' : '+');
  const auto magnitude = static_cast<std::uint32_t>(offset < 0 ? -offset : offset);
  const std::uint32_t hours = magnitude / 3600;
  AppendNumber(out, hours, 2);
  // An offset of -19,800 has 5 whole hours and 330 whole minutes; 330 - 300 leaves 30, giving
  // "-0530".
  AppendNumber(out, magnitude / 60 - hours * 60, 2);
}

ConstData<31> FormatDateTime(const DateTime& dateTime) {
  // 16 bytes of date, 8 of time, 5 of zone and the two spaces between them.
  std::uint8_t text[31];
  ByteCursor out{text, text + sizeof text};
  FormatDate(out, dateTime.date);
  PutByte(out, ' ');
  FormatTimeOfDay(out, dateTime.time);
  PutByte(out, ' ');
  FormatZoneOffset(out, dateTime.zone);
  return ConstData<31>(text, out.position);
}

ConstData<31> FormatTimePoint(TimePoint instant, const TimeZone& zone) {
  return FormatDateTime(DateTime(instant, zone));
}

DateTime KeptDateTime(TimePoint instant, const TimeZone& zone) {
  constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
  // Both ends are local times, so the limits move with the zone: at +3,600 seconds they lie an
  // hour earlier than in UTC.
  const DateTime first(Date{1, 1, 0}, TimeOfDay{0, 0, 0}, zone);
  const DateTime last(Date{31, 12, 9999}, TimeOfDay{23, 59, 59}, zone);
  // Compared in whole seconds, cut toward 1970 as DateTime cuts the instant;
  // the ends are whole seconds. The calendar is not asked about instants
  // beyond them: its day numbers wrap there.
  const std::int64_t seconds = instant / kMicrosecondsPerSecond;
  if (seconds < ToTimePoint(first) / kMicrosecondsPerSecond) return first;
  if (seconds > ToTimePoint(last) / kMicrosecondsPerSecond) return last;
  return DateTime(instant, zone);
}
