// Callable: the interface of something to run, such as the action that
// clears a thread-local pointer's value when a thread ends.
#pragma once

template <class Signature>
class Callable;

template <>
class Callable<void (*)()> {
 public:
  Callable() noexcept = default;
  Callable(const Callable&) = delete;
  Callable& operator=(const Callable&) = delete;
  virtual ~Callable() = default;

  virtual void Call() = 0;
};
