// GuardedEventMap: a process-wide set of 32-bit keys with the lock that
// guards it and an event, made not signalled on first use and ended at exit.
#pragma once

#include <cstdint>
#include <set>

#include "base/sync/critical_section.h"
#include "base/threads/event.h"

struct GuardedEventMap {
  CriticalSection lock;
  std::set<std::uint32_t> entries;  // read and changed under lock only
  Windows::Event event;

  // The process-wide instance; throws Windows::Error when its event cannot
  // be made (the next call tries again).
  static GuardedEventMap& Instance();
};
