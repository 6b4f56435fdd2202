/*
 * The section is entered once, in the constructor; copies only raise a plain, unsynchronised
 * count, which the destructor consults before leaving.
 */
#include "base/sync/shared_critical_section_lock.h"

#include "base/sync/critical_section.h"

ReferenceCounterPL::ReferenceCounterPL(const ReferenceCounterPL& other) {
  // The first copy counts the original as 1, then adds itself: 2.
  if (other.holders_ == nullptr) {
    other.holders_ = new std::int32_t(1);
  }
  ++*other.holders_;
  holders_ = other.holders_;
}

ReferenceCounterPL::~ReferenceCounterPL() {
  if (holders_ != nullptr && --*holders_ == 0) {
    delete holders_;
    holders_ = nullptr;
  }
}

SharedCriticalSectionLock::SharedCriticalSectionLock(win32::CRITICAL_SECTION* section) noexcept
    : section_(section) {
  win32::EnterCriticalSection(section_);
}

SharedCriticalSectionLock::SharedCriticalSectionLock(CriticalSection& section) noexcept
    : SharedCriticalSectionLock(section.Native()) {}

SharedCriticalSectionLock::~SharedCriticalSectionLock() {
  // holders_ is destroyed after this body, so the count still includes this guard.
  if (holders_.IsLastHolder()) {
    win32::LeaveCriticalSection(section_);
  }
}
