/*
 * Wraps a Windows critical section and hands out movable locks for it. A lock keeps the section's
 * pointer while it owns the section, and null once it has unlocked, detached or been moved from.
 */
#include "base/sync/critical_section.h"

#include <utility>

CriticalSection::CriticalSection() noexcept { win32::InitializeCriticalSection(&section_); }

CriticalSection::~CriticalSection() { win32::DeleteCriticalSection(&section_); }

CriticalSectionLock CriticalSection::Lock() noexcept {
  Enter();
  return CriticalSectionLock(&section_);
}

void CriticalSection::Enter() noexcept { win32::EnterCriticalSection(&section_); }

void CriticalSection::Leave() noexcept { win32::LeaveCriticalSection(&section_); }

CriticalSectionLock::CriticalSectionLock(CriticalSectionLock&& other) noexcept
    : section_(std::exchange(other.section_, nullptr)) {}

CriticalSectionLock& CriticalSectionLock::operator=(CriticalSectionLock&& other) noexcept {
  if (this != &other) {
    Unlock();
    section_ = std::exchange(other.section_, nullptr);
  }
  return *this;
}

void CriticalSectionLock::Unlock() noexcept {
  if (section_ != nullptr) {
    // The pointer is cleared as it is passed on, so a second Unlock does nothing.
    win32::LeaveCriticalSection(std::exchange(section_, nullptr));
  }
}

// The section stays entered; the caller must leave it through the returned pointer.
win32::CRITICAL_SECTION* CriticalSectionLock::Detach() noexcept {
  return std::exchange(section_, nullptr);
}

CriticalSectionGuard::~CriticalSectionGuard() { win32::LeaveCriticalSection(section_); }
