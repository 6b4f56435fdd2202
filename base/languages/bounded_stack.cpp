/*
 * Hands out slots in storage given by the caller, filling it from the high end down, so the newest
 * element has the lowest address. Pop and At step by the size given at construction, so Push must
 * be passed that same size.
 */
#include "base/languages/bounded_stack.h"

#include "base/log/requirement_failure.h"

BoundedStack::BoundedStack(void* storage, std::size_t capacity, std::size_t elementSize) noexcept
    : storageBegin_(static_cast<std::uint8_t*>(storage)),
      storageEnd_(static_cast<std::uint8_t*>(storage) + capacity * elementSize),
      elementSize_(elementSize),
      top_(storageEnd_) {}

void* BoundedStack::Push(std::size_t elementSize) {
  if (!(top_ > storageBegin_) || static_cast<std::size_t>(top_ - storageBegin_) < elementSize) {
    throw StackFull();
  }
  top_ -= elementSize;
  ++count_;
  return top_;
}

void BoundedStack::Pop(std::size_t n) {
  if (n > count_) RaiseRequirementFailure(__FILE__, __LINE__, "n <= Count()");
  top_ += n * elementSize_;
  count_ -= n;
}

void BoundedStack::Empty() noexcept {
  count_ = 0;
  top_ = storageEnd_;
}

void* BoundedStack::At(std::size_t depth) const {
  if (depth >= count_) RaiseRequirementFailure(__FILE__, __LINE__, "depth < Count()");
  // Depth 0 is the newest element and Count() - 1 the oldest.
  return top_ + depth * elementSize_;
}
