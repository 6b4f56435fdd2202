// The shared pointer of the system: copies share one object and one
// SharedReferenceCount; the object is deleted when the last copy ends.
// SharingPtr<T>::Make makes the object and its count block in one
// allocation.
#pragma once

#include <new>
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

  // Takes the other's share over without touching the count; the other is
  // left holding nothing (null, and IsUnique true), ready to be assigned to
  // or destroyed.
  SharingPtr(SharingPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), count_(std::move(other.count_)) {}

  // Shares an object held as a derived type.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  SharingPtr(const SharingPtr<U>& other) noexcept  // NOLINT: implicit like T* from U*
      : object_(other.object_), count_(other.count_) {}

  template <class U>
    requires std::is_convertible_v<U*, T*>
  SharingPtr(SharingPtr<U>&& other) noexcept  // NOLINT: implicit like T* from U*
      : object_(std::exchange(other.object_, nullptr)), count_(std::move(other.count_)) {}

  // Copy and swap: the temporary takes the old value and ends it.
  SharingPtr& operator=(const SharingPtr& other) noexcept {
    SharingPtr temporary(other);
    Swap(temporary);
    return *this;
  }

  // Move and swap: the temporary takes the other's share, then the old
  // value, and ends it. Moving a pointer onto itself keeps it.
  SharingPtr& operator=(SharingPtr&& other) noexcept {
    SharingPtr temporary(std::move(other));
    Swap(temporary);
    return *this;
  }

  // Whichever copy ends last deletes the object; deciding that and dropping
  // the share is one indivisible step, so copies may end on several threads
  // at once. An object made by Make is ended in place (through its
  // virtual destructor when it is held as a base) and its allocation, which
  // starts at the count block, freed.
  // An object made by MakeIn is ended in place and its storage told.
  ~SharingPtr() {
    void* const allocation = count_.AllocationWithObject();
    SharedObjectStorage* const storage = count_.StorageWithObject();
    if (count_.ReleaseIsLast()) {
      if (allocation != nullptr) {
        object_->~T();
        ::operator delete(allocation);
      } else if (storage != nullptr) {
        object_->~T();
        storage->ObjectEnded();
      } else {
        delete object_;
      }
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

  // A new T made from the arguments, shared; it and its count block are one
  // allocation. Should T's constructor throw, the allocation is freed and
  // the exception propagates.
  template <class... Args>
  static SharingPtr Make(Args&&... args) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned objects");
    constexpr std::size_t offset = SharedReferenceCount::ObjectOffset(alignof(T));
    void* const allocation = ::operator new(offset + sizeof(T));
    T* object;
    try {
      object = ::new (static_cast<char*>(allocation) + offset) T(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(allocation);
      throw;
    }
    return SharingPtr(object, SharedReferenceCount::PlacedAt(allocation));
  }

  // A new T made from the arguments, shared, in room that `storage` (a
  // SharedObjectStorage) gives through its Room(size), aligned like a pointer
  // inside one of its 2^Storage::kBlockAlignmentLog2-byte blocks. The storage
  // is told through ObjectEnded when the object has ended, also when T's
  // constructor throws (and the exception propagates).
  template <class Storage, class... Args>
  static SharingPtr MakeIn(Storage& storage, Args&&... args) {
    static_assert(alignof(T) <= alignof(void*), "objects in storage are aligned like pointers");
    constexpr std::size_t offset = SharedReferenceCount::ObjectOffset(alignof(T));
    SharedObjectStorage& base = storage;
    void* const room = storage.Room(offset + sizeof(T));
    T* object;
    try {
      object = ::new (static_cast<char*>(room) + offset) T(std::forward<Args>(args)...);
    } catch (...) {
      base.ObjectEnded();
      throw;
    }
    return SharingPtr(object, SharedReferenceCount::PlacedIn(room, Storage::kBlockAlignmentLog2));
  }

 private:
  template <class U>
  friend class SharingPtr;

  SharingPtr(T* object, SharedReferenceCount&& count) noexcept
      : object_(object), count_(std::move(count)) {}

  T* object_ = nullptr;
  SharedReferenceCount count_;
};

template <class T>
void swap(SharingPtr<T>& a, SharingPtr<T>& b) noexcept {
  a.Swap(b);
}
