/*
 * Passes each wait to the hook while one is set, and otherwise to the standard thread library.
 */
#include "win32/sleep.h"

#include <chrono>
#include <thread>
#include <utility>

#include "win32/process_hook.h"

namespace win32 {
namespace {

ProcessHook<void(DWORD)>& TheHook() {
  static ProcessHook<void(DWORD)> hook;
  return hook;
}

}  // namespace

std::function<void(DWORD)> SetSleepHook(std::function<void(DWORD)> hook) {
  return TheHook().Set(std::move(hook));
}

void Sleep(DWORD milliseconds) noexcept {
  // Held in a local, so the function called outlives a hook change made during the call.
  const std::function<void(DWORD)> hook = TheHook().Get();
  if (hook) {
    hook(milliseconds);
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  if (milliseconds == 0xFFFFFFFFu) {
    // Repeats finite sleeps, as sleep_for takes a finite duration.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace win32
