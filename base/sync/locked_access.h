// An object handed out together with the lock that was entered to reach it:
// a registry's accessor enters its own lock and returns a LockedAccess; the
// holder uses the object while it holds the pair, and the lock is left when
// the pair ends.
#pragma once

#include <utility>

#include "base/sync/critical_section.h"

template <class T>
class LockedAccess {
 public:
  // Takes over a section that the caller has entered to reach object.
  LockedAccess(T* object, win32::CRITICAL_SECTION* entered) noexcept
      : object_(object), section_(entered) {}
  LockedAccess(T* object, CriticalSectionLock&& held) noexcept
      : object_(object), section_(held.Detach()) {}

  LockedAccess(LockedAccess&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)),
        section_(std::exchange(other.section_, nullptr)) {}
  LockedAccess& operator=(LockedAccess&& other) noexcept {
    if (this != &other) {
      Unlock();
      object_ = std::exchange(other.object_, nullptr);
      section_ = std::exchange(other.section_, nullptr);
    }
    return *this;
  }
  LockedAccess(const LockedAccess&) = delete;
  LockedAccess& operator=(const LockedAccess&) = delete;

  ~LockedAccess() { Unlock(); }

  T* Get() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  T* operator->() const noexcept { return object_; }

  // Leaves the section early; the object is no longer reachable through the
  // pair. A pair holding nothing does nothing.
  void Unlock() noexcept {
    object_ = nullptr;
    if (section_ != nullptr) {
      win32::LeaveCriticalSection(std::exchange(section_, nullptr));
    }
  }

 private:
  T* object_;
  win32::CRITICAL_SECTION* section_;
};
