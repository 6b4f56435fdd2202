// Windows::Event: a manual-reset event. Once signalled it stays signalled for
// every waiter until it is reset. Waited for and signalled from any thread.
#pragma once

#include <cstdint>

#include "win32/win32_types.h"

namespace Windows {

class Event {
 public:
  // A new event, not signalled. Throws Windows::Error when none can be made.
  Event();
  ~Event() { Close(); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Signals the event; throws Windows::Error on failure.
  void Set();
  // Makes the event not signalled again; throws Windows::Error on failure.
  void Reset();
  // Waits up to timeout microseconds (the largest value waits without
  // limit); true exactly when the event is signalled. Throws Windows::Error
  // when the wait fails.
  bool Wait(std::int64_t timeout);
  // Closes the handle, ignoring a failure. Closing twice closes once.
  void Close() noexcept;

  win32::HANDLE Handle() const noexcept { return handle_; }

 private:
  win32::HANDLE handle_;
};

// SetEvent; throws Windows::Error when it fails.
void SetEventChecked(win32::HANDLE event);

}  // namespace Windows
