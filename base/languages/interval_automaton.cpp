/*
 * Evaluates an interval in seconds on a small stack: each number is pushed, and each operation
 * replaces its operands with the result.
 */
#include "base/languages/interval_automaton.h"

#include <cmath>
#include <limits>

#include "base/log/requirement_failure.h"

void IntervalAutomaton::Reset() { values_.Empty(); }

void IntervalAutomaton::Number(double value) { values_.Push(value); }

void IntervalAutomaton::Days() { values_.Top() *= 86400.0; }

void IntervalAutomaton::HoursMinutesSeconds() {
  // Operands were pushed in text order, so seconds are on top: 2:03:04 gives (2 * 60 + 3) * 60 + 4
  // = 7384.
  double seconds = values_.At(0);
  double minutes = values_.At(1);
  double hours = values_.At(2);
  values_.Pop(2);
  values_.Top() = (hours * 60.0 + minutes) * 60.0 + seconds;
}

void IntervalAutomaton::Add() {
  double top = values_.Top();
  values_.Pop(1);
  values_.Top() += top;
}

void IntervalAutomaton::Negate() { values_.Top() = -values_.Top(); }

std::int64_t IntervalAutomaton::Microseconds() {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  double x = values_.Top() * 1000000.0;
  if (std::isnan(x)) RaiseRequirementFailure(__FILE__, __LINE__, "the interval is a number");
  // Converting a double outside the range is undefined; 2^63 itself does not fit, while -2^63
  // does, hence >= here and < below.
  if (x >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (x < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}
