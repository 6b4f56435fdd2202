/*
 * Turns parser reductions into a DateTime. Number pushes token values; later operations read them
 * by depth, At(0) being the newest, and pop what they store, which leaves a weekday beneath the
 * date for DayOfWeek.
 */
#include "base/languages/time_automaton.h"

namespace {

std::uint8_t LowByte(std::int32_t value) noexcept { return static_cast<std::uint8_t>(value); }

}  // namespace

TimeAutomaton::TimeAutomaton() noexcept
    : result_(::Date{0, 0, 0}, TimeOfDay{0, 0, 0}, TimeZone{0, 0}) {}

void TimeAutomaton::Reset() {
  values_.Empty();
  zoneGiven_ = false;
  militaryZone_ = false;
  weekdayMatches_ = true;
}

void TimeAutomaton::Number(std::int32_t value) { values_.Push(value); }

// Changes the year in place before Date reads it: 94 becomes 1994.
void TimeAutomaton::AddCentury() { values_.Top() += 1900; }

void TimeAutomaton::Date() {
  result_.date.year = values_.At(0);
  result_.date.month = values_.At(1);
  result_.date.day = LowByte(values_.At(2));
  values_.Pop(3);
}

// Needs Date to have run first, as it compares with result_.date; a mismatch only clears the flag.
void TimeAutomaton::DayOfWeek() {
  weekdayMatches_ = static_cast<std::int64_t>(result_.date.Weekday()) == values_.Top();
  values_.Pop(1);
}

void TimeAutomaton::HoursMinutesSeconds() {
  result_.time.hour = LowByte(values_.At(2));
  result_.time.minute = LowByte(values_.At(1));
  result_.time.second = LowByte(values_.At(0));
  values_.Pop(3);
}

void TimeAutomaton::HoursMinutes() {
  result_.time.hour = LowByte(values_.At(1));
  result_.time.minute = LowByte(values_.At(0));
  // Written explicitly because Reset keeps the time of the previous text.
  result_.time.second = 0;
  values_.Pop(2);
}

void TimeAutomaton::SetZone(std::int64_t offsetSeconds) {
  result_.zone = TimeZone::FromSeconds(static_cast<std::int32_t>(offsetSeconds));
  zoneGiven_ = true;
}

void TimeAutomaton::Zone() {
  SetZone(values_.Top());
  values_.Pop(1);
}

void TimeAutomaton::PositiveZone() {
  std::int64_t v = values_.Top();
  SetZone(v / 100 * 3600 + v % 100 * 60);
  values_.Pop(1);
}

// Negates hours and minutes alike: 530 gives -1,800 - 18,000 = -19,800 seconds.
void TimeAutomaton::NegativeZone() {
  std::int64_t v = values_.Top();
  SetZone(-(v % 100) * 60 - v / 100 * 3600);
  values_.Pop(1);
}

void TimeAutomaton::MilitaryZone() {
  Zone();
  militaryZone_ = true;
}
