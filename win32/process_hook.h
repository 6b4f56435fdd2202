// A process-wide function that tests may put in place, for the layer's test
// hooks: set and copied under a lock, called by the caller outside it.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace win32 {

template <class Signature>
class ProcessHook {
 public:
  using Function = std::function<Signature>;

  // Puts hook in place (an empty function removes it); returns the previous one.
  Function Set(Function hook) {
    std::lock_guard<std::mutex> guard(lock_);
    std::swap(function_, hook);
    return hook;
  }

  // A copy of the hook in place; empty when none is (or when it cannot be
  // copied, which leaves the caller to its default).
  Function Get() const noexcept {
    std::lock_guard<std::mutex> guard(lock_);
    try {
      return function_;
    } catch (...) {
      return Function();
    }
  }

 private:
  mutable std::mutex lock_;
  Function function_;
};

}  // namespace win32
