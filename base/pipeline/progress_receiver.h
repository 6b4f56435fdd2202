// ProgressReceiver: told how far a long operation has come.
#pragma once

class ProgressReceiver {
 public:
  virtual ~ProgressReceiver() = default;

  // The fraction done so far; the base ignores it.
  virtual void Progress(double fraction);

  // The process-wide base receiver, the default where nobody listens.
  static ProgressReceiver& Instance();
};
