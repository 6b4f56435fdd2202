// The semantics of the interval language: operations run by the parser's
// reductions, and the automaton that computes a duration with them.
#pragma once

#include <cstdint>

#include "base/languages/bounded_stack.h"

class IntervalRPNSemantics {
 public:
  virtual ~IntervalRPNSemantics() = default;
  // A new text starts; the base does nothing.
  virtual void Reset() {}
  virtual void Number(double value) = 0;
  // number day(s)
  virtual void Days() = 0;
  // hours ":" minutes ":" seconds
  virtual void HoursMinutesSeconds() = 0;
  // days "," time
  virtual void Add() = 0;
  // "-" interval
  virtual void Negate() = 0;
};

// Computes in seconds on a stack of up to four doubles.
class IntervalAutomaton : public IntervalRPNSemantics {
 public:
  void Reset() override;
  // Pushes the value; StackFull when four are held.
  void Number(double value) override;
  void Days() override;
  void HoursMinutesSeconds() override;
  void Add() override;
  void Negate() override;

  // The value on top of the stack in microseconds: clamped to the signed
  // 64-bit range, else truncated toward zero. Read it after the lexer's End
  // has returned; with nothing on the stack it is a requirement failure.
  std::int64_t Microseconds();

  // Values on the stack (one after a successful parse).
  std::size_t Count() const noexcept { return values_.Count(); }

 private:
  BoundedValueStack<double, 4> values_;
};
