// The shared pointer of the system: copies share one object and one
// SharedReferenceCount; the object is deleted when the last copy ends.
#pragma once

#include <type_traits>
#include <utility>

#include "base/sync/shared_reference_count.h"

template <class T>
class SharingPtr {
  // Deleting through a base needs a virtual destructor.
  static_assert(!std::is_polymorphic_v<T> || std::has_virtual_destructor_v<T>,
                "a polymorphic T must have a virtual destructor");

 public:
  // No object, and a count of its own.
  SharingPtr() = default;

  // Takes ownership of a newly made object (null is allowed). Should the
  // count not be allocated, the object is deleted before the failure
  // propagates.
  explicit SharingPtr(T* object) try : object_(object) {
  } catch (...) {
    delete object;
  }

  SharingPtr(const SharingPtr& other) noexcept : object_(other.object_), count_(other.count_) {}

  // Shares an object held as a derived type.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  SharingPtr(const SharingPtr<U>& other) noexcept  // NOLINT: implicit like T* from U*
      : object_(other.object_), count_(other.count_) {}

  // Copy and swap: the temporary takes the old value and ends it.
  SharingPtr& operator=(const SharingPtr& other) noexcept {
    SharingPtr temporary(other);
    Swap(temporary);
    return *this;
  }

  // Whichever copy ends last deletes the object; deciding that and dropping
  // the share is one locked step, so copies may end on several threads at
  // once.
  ~SharingPtr() {
    if (count_.ReleaseIsLast()) {
      delete object_;
    }
  }

  void Swap(SharingPtr& other) noexcept {
    std::swap(object_, other.object_);
    count_.Swap(other.count_);
  }

  T* Get() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  // True when no other copy shares the object.
  bool IsUnique() const noexcept { return count_.IsUnique(); }

 private:
  template <class U>
  friend class SharingPtr;

  T* object_ = nullptr;
  SharedReferenceCount count_;
};

template <class T>
void swap(SharingPtr<T>& a, SharingPtr<T>& b) noexcept {
  a.Swap(b);
}
