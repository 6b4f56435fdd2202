// Interruptor: a cancellation hook polled before each step of a long
// operation. A subclass stops the operation by throwing from Check; the
// exception travels out of the operation like any other.
#pragma once

class Interruptor {
 public:
  virtual ~Interruptor() = default;

  // The base never interrupts.
  virtual void Check();

  // The process-wide base interruptor, the default where nobody cancels.
  static Interruptor& Instance();
};
