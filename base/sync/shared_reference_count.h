// The thread-safe reference count that shared objects use: copies of one
// count share a heap block holding the number of copies. The number changes
// with atomic operations, so copies may be made and dropped on several
// threads at once without a lock; dropping a share and learning whether it
// was the last is one indivisible step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class SharingPtr;

class SharedReferenceCount {
 public:
  // A fresh block with count 1.
  SharedReferenceCount() : block_(new Block) {}
  // Shares the other's block (count + 1).
  SharedReferenceCount(const SharedReferenceCount& other) noexcept : block_(other.block_) {
    Share(block_);
  }
  // Takes the other's share over without changing the count; the other then
  // holds nothing (see ReleaseIsLast).
  SharedReferenceCount(SharedReferenceCount&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)) {}
  // Shares the other's block and releases the old one; assigning a count to
  // itself, or to a copy of itself, leaves the count unchanged.
  SharedReferenceCount& operator=(const SharedReferenceCount& other) noexcept {
    // Taking the new share before dropping the old keeps self-assignment safe.
    Block* const old = block_;
    Share(other.block_);
    block_ = other.block_;
    Drop(old);
    return *this;
  }
  // Takes the other's share over and releases the old one.
  SharedReferenceCount& operator=(SharedReferenceCount&& other) noexcept {
    if (this != &other) Drop(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }
  ~SharedReferenceCount() { Drop(block_); }

  // True exactly when this is the only copy (also for a count that holds
  // nothing).
  bool IsUnique() const noexcept {
    return block_ == nullptr || block_->count.load(std::memory_order_acquire) == 1;
  }

  // Exchanges the blocks of two counts, without synchronisation: each count
  // object is used by one thread at a time.
  void Swap(SharedReferenceCount& other) noexcept { std::swap(block_, other.block_); }

  // Gives up this copy's share in one indivisible step and tells whether it
  // was the last one, in which case the block is gone (unless it shares its
  // allocation with the object, see below). Exactly one of the
  // copies that end concurrently sees true, so an owner deletes its shared
  // object when this answers true. Afterwards this count holds nothing, as
  // one that was moved from: it may be destroyed, assigned to, swapped,
  // copied (the copy holds nothing either) or released again (false).
  bool ReleaseIsLast() noexcept { return Drop(std::exchange(block_, nullptr)); }

 private:
  // SharingPtr's MakeSharing puts the object in the block's allocation.
  template <class T>
  friend class SharingPtr;

  struct Block {
    std::atomic<std::int32_t> count{1};
    // The shared object lives in the same allocation, behind the block: the
    // last holder ends the object and then frees the allocation, which
    // starts at the block (AllocationWithObject).
    bool holdsObject = false;
  };

  // Where an object of the given alignment starts behind a block.
  static constexpr std::size_t ObjectOffset(std::size_t alignment) noexcept {
    return (sizeof(Block) + alignment - 1) / alignment * alignment;
  }

  // A count over a fresh block at the start of `allocation`, which has room
  // for an object at ObjectOffset.
  static SharedReferenceCount PlacedAt(void* allocation) noexcept {
    Block* block = ::new (allocation) Block;
    block->holdsObject = true;
    return SharedReferenceCount(block);
  }

  explicit SharedReferenceCount(Block* block) noexcept : block_(block) {}

  // The allocation that holds the block and the object, or null when the
  // block is an allocation of its own (or there is none).
  void* AllocationWithObject() const noexcept {
    return block_ != nullptr && block_->holdsObject ? block_ : nullptr;
  }

  static void Share(Block* block) noexcept {
    // A new share is made from an existing one, which keeps the block alive:
    // no ordering is needed.
    if (block != nullptr) block->count.fetch_add(1, std::memory_order_relaxed);
  }

  // Drops a share; true when it was the last, after freeing the block. The
  // release orders this holder's use of the shared object before the last
  // holder's deletion of it, which the acquire completes.
  static bool Drop(Block* block) noexcept {
    if (block == nullptr || block->count.fetch_sub(1, std::memory_order_acq_rel) != 1) {
      return false;
    }
    if (!block->holdsObject) delete block;
    return true;
  }

  Block* block_;
};

inline void swap(SharedReferenceCount& a, SharedReferenceCount& b) noexcept { a.Swap(b); }
