// A recursive lock over a Win32 critical section, and the scope guards that
// leave it: CriticalSectionLock (movable, may be empty) and
// CriticalSectionGuard (for code that entered the section itself).
#pragma once

#include "win32/critical_section.h"

class CriticalSectionLock;

// One critical section. The thread that holds it may enter it again and must
// leave it as often as it entered. Embedded by value in what it guards.
class CriticalSection {
 public:
  CriticalSection() noexcept;
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  // Enters the section and returns a guard that leaves it.
  [[nodiscard]] CriticalSectionLock Lock() noexcept;

  void Enter() noexcept;
  void Leave() noexcept;

  // The underlying section, for code that enters it by hand and hands it to a
  // guard afterwards.
  win32::CRITICAL_SECTION* Native() noexcept { return &section_; }

 private:
  win32::CRITICAL_SECTION section_;
};

// Movable scope guard: leaves the section it holds, if any, once.
class CriticalSectionLock {
 public:
  CriticalSectionLock() noexcept = default;
  // Adopts a section that the caller has just entered.
  explicit CriticalSectionLock(win32::CRITICAL_SECTION* entered) noexcept : section_(entered) {}
  CriticalSectionLock(CriticalSectionLock&& other) noexcept;
  CriticalSectionLock& operator=(CriticalSectionLock&& other) noexcept;
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;
  ~CriticalSectionLock() { Unlock(); }

  // Leaves the held section; a guard holding nothing does nothing. Afterwards
  // the guard holds nothing.
  void Unlock() noexcept;

  // Gives up the held section without leaving it; the caller leaves it.
  win32::CRITICAL_SECTION* Detach() noexcept;

  bool IsHeld() const noexcept { return section_ != nullptr; }

 private:
  win32::CRITICAL_SECTION* section_ = nullptr;
};

// Plain scope guard for code that has just entered a section itself: leaves
// it when the scope ends, also when an exception passes.
class CriticalSectionGuard {
 public:
  explicit CriticalSectionGuard(win32::CRITICAL_SECTION* entered) noexcept : section_(entered) {}
  explicit CriticalSectionGuard(CriticalSection& entered) noexcept
      : section_(entered.Native()) {}
  CriticalSectionGuard(const CriticalSectionGuard&) = delete;
  CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;
  ~CriticalSectionGuard();

 private:
  win32::CRITICAL_SECTION* const section_;
};
