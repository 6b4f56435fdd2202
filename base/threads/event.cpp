#include "base/threads/event.h"

#include "base/errors/windows_error.h"
#include "base/threads/wait.h"
#include "win32/error_codes.h"
#include "win32/event.h"
#include "win32/kernel_object.h"

namespace Windows {

Event::Event() : handle_(win32::CreateEventW(nullptr, win32::TRUE, win32::FALSE, nullptr)) {
  if (handle_ == nullptr) {
    ThrowLastError();
    throw Error(win32::ERROR_NOT_ENOUGH_MEMORY);  // failed without saying why
  }
}

void Event::Set() { SetEventChecked(handle_); }

void Event::Reset() {
  if (!win32::ResetEvent(handle_)) {
    ThrowLastError();
  }
}

bool Event::Wait(std::int64_t timeout) {
  return WaitForObject(handle_, ToWaitMilliseconds(timeout)) == win32::WAIT_OBJECT_0;
}

void Event::Close() noexcept {
  // The handle is forgotten once closed: closing a stale handle could close
  // an unrelated object that was given the same handle since.
  if (handle_ == nullptr) return;
  (void)win32::CloseHandle(handle_);
  handle_ = nullptr;
}

void SetEventChecked(win32::HANDLE event) {
  if (!win32::SetEvent(event)) {
    ThrowLastError();
  }
}

}  // namespace Windows
