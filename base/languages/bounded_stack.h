// BoundedStack: a fixed-capacity stack of fixed-size values on storage that
// its owner supplies; the semantics objects of the parsed languages compute
// on it. BoundedValueStack<T, N> is the typed form that carries its storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "base/strings/debuggable_exception.h"

// A value was pushed onto a full BoundedStack.
class StackFull : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("StackFull")
};

class BoundedStack {
 public:
  // An empty stack of `capacity` elements of `elementSize` bytes at storage.
  BoundedStack(void* storage, std::size_t capacity, std::size_t elementSize) noexcept;

  // The new top element, for the caller to fill; StackFull when the stack
  // holds `capacity` elements already.
  void* Push(std::size_t elementSize);
  // Removes the top n elements. Removing more than the stack holds is a
  // requirement failure: it would let a later Push write past the storage.
  void Pop(std::size_t n);
  // Removes every element.
  void Empty() noexcept;

  // The element `depth` places below the top (0: the top). Reading below the
  // bottom is a requirement failure.
  void* At(std::size_t depth) const;

  std::size_t Count() const noexcept { return count_; }

 private:
  std::uint8_t* storageBegin_;
  std::uint8_t* storageEnd_;
  std::size_t elementSize_;
  std::size_t count_ = 0;
  std::uint8_t* top_;
};

// A BoundedStack of up to N values of the trivially copyable type T.
template <class T, std::size_t N>
class BoundedValueStack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  BoundedValueStack() noexcept : stack_(storage_, N, sizeof(T)) {}
  BoundedValueStack(const BoundedValueStack&) = delete;
  BoundedValueStack& operator=(const BoundedValueStack&) = delete;

  // StackFull when N values are held.
  void Push(T value) { new (stack_.Push(sizeof(T))) T(value); }
  void Pop(std::size_t n) { stack_.Pop(n); }
  void Empty() noexcept { stack_.Empty(); }
  // The value `depth` places below the top.
  T& At(std::size_t depth) { return *std::launder(static_cast<T*>(stack_.At(depth))); }
  T& Top() { return At(0); }
  std::size_t Count() const noexcept { return stack_.Count(); }

 private:
  alignas(T) std::uint8_t storage_[N * sizeof(T)];
  BoundedStack stack_;
};
