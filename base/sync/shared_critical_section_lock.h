// A lock guard whose copies share one entry of a critical section: only the
// last of the copies to end leaves the section.
#pragma once

#include <cstdint>

#include "win32/critical_section.h"

class CriticalSection;

// Counts the holders of something shared. While there is a single holder no
// count exists; the first copy makes one on the heap.
class ReferenceCounterPL {
 public:
  ReferenceCounterPL() noexcept = default;
  ReferenceCounterPL(const ReferenceCounterPL& other);
  ReferenceCounterPL& operator=(const ReferenceCounterPL&) = delete;
  // One holder fewer; the count goes when no holder is left.
  virtual ~ReferenceCounterPL();

  // True when this is the only holder left.
  bool IsLastHolder() const noexcept { return holders_ == nullptr || *holders_ == 1; }

 private:
  // Made by the first copy, which changes only the count that the original
  // shares; holders are on one thread.
  mutable std::int32_t* holders_ = nullptr;
};

// Enters a critical section on construction and leaves it when the last copy
// of the guard ends, also when an exception passes.
class SharedCriticalSectionLock {
 public:
  explicit SharedCriticalSectionLock(win32::CRITICAL_SECTION* section) noexcept;
  explicit SharedCriticalSectionLock(CriticalSection& section) noexcept;
  // A copy shares the entry: the section is left once, by the last copy.
  SharedCriticalSectionLock(const SharedCriticalSectionLock& other) = default;
  SharedCriticalSectionLock& operator=(const SharedCriticalSectionLock&) = delete;
  ~SharedCriticalSectionLock();

 private:
  win32::CRITICAL_SECTION* section_;
  ReferenceCounterPL holders_;
};
