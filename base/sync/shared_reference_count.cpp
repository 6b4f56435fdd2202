/*
 * Keeps the number of copies in a heap block and changes or reads it under the block's own lock:
 * copying adds a share, Drop takes one away and frees the block with the last.
 */
#include "base/sync/shared_reference_count.h"

#include <utility>

#include "base/sync/critical_section.h"

struct SharedReferenceCount::Block {
  std::int32_t count = 1;
  CriticalSection lock;
};

SharedReferenceCount::SharedReferenceCount() : block_(new Block) {}

SharedReferenceCount::SharedReferenceCount(const SharedReferenceCount& other) noexcept
    : block_(other.block_) {
  Share(block_);
}

SharedReferenceCount& SharedReferenceCount::operator=(const SharedReferenceCount& other) noexcept {
  // Taking the new share before dropping the old keeps self-assignment safe.
  Block* const old = block_;
  Share(other.block_);
  block_ = other.block_;
  Drop(old);
  return *this;
}

bool SharedReferenceCount::IsUnique() const noexcept {
  CriticalSectionLock held = block_->lock.Lock();
  return block_->count == 1;
}

bool SharedReferenceCount::ReleaseIsLast() noexcept {
  return Drop(std::exchange(block_, nullptr));
}

void SharedReferenceCount::Share(Block* block) noexcept {
  CriticalSectionLock held = block->lock.Lock();
  ++block->count;
}

bool SharedReferenceCount::Drop(Block* block) noexcept {
  if (block == nullptr) {
    return false;
  }
  // The lock lives inside the block, so the inner scope must leave it before the delete.
  bool last;
  {
    CriticalSectionLock held = block->lock.Lock();
    // The old value is compared: 2 gives false and leaves 1, 1 gives true and leaves 0.
    last = block->count-- == 1;
  }
  // The last copy is the only one left that can reach the block.
  if (last) {
    delete block;
  }
  return last;
}
