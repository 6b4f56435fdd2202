/*
 * Pauses the calling thread as Win32 Sleep does, unless a hook is installed, which then receives
 * the duration instead. The hook is process-wide and guarded by a mutex.
 */
#include "platform/win32/sleep.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace win32 {
namespace {

struct Hook {
  std::mutex lock;
  std::function<void(DWORD)> function;
};

Hook& TheHook() {
  static Hook hook;
  return hook;
}

}  // namespace

std::function<void(DWORD)> SetSleepHook(std::function<void(DWORD)> hook) {
  Hook& current = TheHook();
  std::lock_guard<std::mutex> guard(current.lock);
  // After the swap the parameter holds the previous hook, which the caller can use to restore it.
  std::swap(current.function, hook);
  return hook;
}

void Sleep(DWORD milliseconds) noexcept {
  // The hook is copied under the lock but called outside it, so it may call Sleep or SetSleepHook
  // without deadlock.
  std::function<void(DWORD)> hook;
  {
    Hook& current = TheHook();
    std::lock_guard<std::mutex> guard(current.lock);
    try {
      // If the copy throws, hook stays empty and the thread really sleeps.
      hook = current.function;
    } catch (...) {
    }
  }
  if (hook) {
    hook(milliseconds);
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  // This value means an endless wait, so the loop never returns.
  if (milliseconds == 0xFFFFFFFFu) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace win32
