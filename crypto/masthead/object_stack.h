// ObjectStack: a stack of objects of one type whose addresses never change
// while newer ones are pushed, over a SegmentedArray whose first segment
// lies inside the stack itself. The readers of nested MIME entities keep the
// stages of each entity level on such stacks: a stage deeper down holds
// plain pointers to the ones above it.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "base/threads/segmented_array.h"

template <class T, std::size_t InlineCount = 2>
class ObjectStack {
 public:
  ObjectStack() noexcept { array_.Initialize(sizeof(T), storage_); }
  ObjectStack(const ObjectStack&) = delete;
  ObjectStack& operator=(const ObjectStack&) = delete;
  ~ObjectStack() { Clear(); }

  // Builds a new newest object from the arguments.
  template <class... Arguments>
  T& Push(Arguments&&... arguments) {
    void* place = array_.Append(sizeof(T));
    try {
      return *new (place) T(std::forward<Arguments>(arguments)...);
    } catch (...) {
      array_.RemoveLast(1);
      throw;
    }
  }

  // Destroys the newest object; nothing when the stack is empty.
  void Pop() noexcept {
    if (array_.Count() == 0) return;
    static_cast<T*>(array_.At(array_.Count() - 1))->~T();
    array_.RemoveLast(1);
  }

  // Destroys every object, newest first.
  void Clear() noexcept {
    while (array_.Count() != 0) Pop();
  }

  std::size_t Count() const noexcept { return array_.Count(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T) * InlineCount];
  SegmentedArray array_;
};
