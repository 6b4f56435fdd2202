/*
 * Implements the signal flag behind waitable objects: Signal sets it and wakes waiters, Wait
 * blocks until it is set or time runs out, and WaitForSingleObject reaches Wait through a handle.
 * The mutex guards the flag.
 */
#include "win32/waitable_object.h"

#include <chrono>

#include "win32/last_error.h"

namespace win32 {

void WaitableObject::Signal() noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  if (manualReset_) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void WaitableObject::Reset() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

bool WaitableObject::Wait(DWORD milliseconds) noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto isSignalled = [this] { return signalled_; };
  if (milliseconds == INFINITE) {
    changed_.wait(lock, isSignalled);
  } else if (!changed_.wait_until(
                 lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds),
                 isSignalled)) {
    return false;
  }
  // Still under the lock, so one signal lets just one waiter through; signals before a wait do not
  // add up.
  if (!manualReset_) signalled_ = false;
  return true;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) noexcept {
  // The shared pointer keeps the object alive for the whole wait.
  std::shared_ptr<KernelObject> object = ObjectFromHandle(handle);
  auto* waitable = dynamic_cast<WaitableObject*>(object.get());
  if (waitable == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return waitable->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace win32
