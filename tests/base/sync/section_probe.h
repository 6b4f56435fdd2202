// Test helper: whether some thread holds a critical section, asked from a
// thread of its own (the holder itself could always enter again).
#pragma once

#include <thread>

#include "win32/critical_section.h"

inline bool IsHeld(win32::CRITICAL_SECTION* section) {
  bool entered = false;
  std::thread probe([&] {
    entered = win32::TryEnterCriticalSection(section) != 0;
    if (entered) {
      win32::LeaveCriticalSection(section);
    }
  });
  probe.join();
  return !entered;
}
